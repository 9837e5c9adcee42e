#pragma once

#include "records/type_list_service.h"

namespace peld {

// The vehicle types the vehicle form, the make list and the reports offer: the eight
// built-ins, their aliases ("truck", "van") and the owner's own types, stored under
// `custom_vehicle_types_v2` (the older `custom_vehicle_types` text list is read while
// that key is missing or unreadable, and never written).
class VehicleTypeService final : public TypeListService {
    Q_OBJECT

public:
    static constexpr char settingsKey[] = "custom_vehicle_types_v2";
    static constexpr char legacySettingsKey[] = "custom_vehicle_types";

    VehicleTypeService(SettingsStore &settings, const Clock &clock, QObject *parent = nullptr);

    // The built-in name a typed type stands for, else the text unchanged.
    static QString canonical(const QString &type);
    // True when `canonical` of the name is a built-in: the aliases and every letter case
    // of a built-in are reserved.
    static bool isReserved(const QString &name);

    // Whether the type is offered: its canonical form equals, ignoring letter case, a
    // built-in or one of the owner's types (compared untrimmed).
    bool isListed(const QString &type) const;
};

} // namespace peld
