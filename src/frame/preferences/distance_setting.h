#pragma once

#include "frame/preferences/preference_object.h"

#include <QString>

namespace peld {

// How distances are shown and typed; records always hold whole miles.
enum class DistanceUnit { miles, km };

// The chosen distance unit ("pref.distanceUnit": "km" or "miles"; anything else reads
// as miles).
class DistanceSetting final : public PreferenceObject {
    Q_OBJECT

public:
    explicit DistanceSetting(SettingsStore *store = nullptr, QObject *parent = nullptr);

    DistanceUnit unit() const { return unit_; }
    void set(DistanceUnit unit);

    void load() override;
    void resetInMemory() override;

private:
    DistanceUnit unit_ = DistanceUnit::miles;
};

} // namespace peld
