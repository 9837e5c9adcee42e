#pragma once

#include "records/type_list_service.h"

namespace peld {

// The storage-location types the location form offers: six built-ins and the owner's
// own types, stored under `custom_location_types_v1`.
class LocationTypeService final : public TypeListService {
    Q_OBJECT

public:
    static constexpr char settingsKey[] = "custom_location_types_v1";

    LocationTypeService(SettingsStore &settings, const Clock &clock, QObject *parent = nullptr);

    // "Roadside", "Driveway", "Garage", "Car park", "Storage depot", "Lockup".
    static const QStringList &builtInNames();
    // True when the name, trimmed and lower-cased, equals a lower-cased built-in.
    static bool isReserved(const QString &name);

    // Adds, one after another, each name that neither a built-in nor one of the owner's
    // types equals ignoring letter case; refusals are passed over. Gives the sentence of
    // a failed write, or nothing.
    std::optional<QString> ensureListed(const QStringList &names);
};

} // namespace peld
