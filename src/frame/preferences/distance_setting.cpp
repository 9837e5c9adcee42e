#include "frame/preferences/distance_setting.h"

#include "core/settings_store.h"

namespace peld {

namespace {

const QString key = QStringLiteral("pref.distanceUnit");

} // namespace

DistanceSetting::DistanceSetting(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

DistanceSetting &DistanceSetting::instance()
{
    static DistanceSetting setting;
    return setting;
}

void DistanceSetting::set(DistanceUnit unit)
{
    unit_ = unit;
    announceAndWrite([unit](SettingsStore &s) {
        s.setText(key, unit == DistanceUnit::km ? QStringLiteral("km") : QStringLiteral("miles"));
    });
}

void DistanceSetting::load()
{
    if (SettingsStore *s = store())
        unit_ = s->text(key) == QStringLiteral("km") ? DistanceUnit::km : DistanceUnit::miles;
}

void DistanceSetting::resetInMemory()
{
    unit_ = DistanceUnit::miles;
    announce();
}

} // namespace peld
