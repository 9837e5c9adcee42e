#include "records/location_type_service.h"

namespace peld {

LocationTypeService::LocationTypeService(SettingsStore &settings, const Clock &clock, QObject *parent)
    : TypeListService(Config{builtInNames(), QLatin1String(settingsKey), {}, &LocationTypeService::isReserved},
                      settings, clock, parent)
{
}

const QStringList &LocationTypeService::builtInNames()
{
    static const QStringList names{QStringLiteral("Roadside"), QStringLiteral("Driveway"),
                                   QStringLiteral("Garage"),   QStringLiteral("Car park"),
                                   QStringLiteral("Storage depot"), QStringLiteral("Lockup")};
    return names;
}

bool LocationTypeService::isReserved(const QString &name)
{
    const QString key = name.trimmed().toLower();
    return std::any_of(builtInNames().begin(), builtInNames().end(),
                       [&key](const QString &builtIn) { return builtIn.toLower() == key; });
}

std::optional<QString> LocationTypeService::ensureListed(const QStringList &names)
{
    std::optional<QString> failure;
    for (const QString &name : names) {
        if (holds(name, custom()))
            continue;
        const std::optional<QString> message = add(name);
        if (message == saveFailedText())
            failure = message;
    }
    return failure;
}

} // namespace peld
