#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

struct Garage;

// The editable fields of a garage (see record_drafts.h).
struct GarageDraft {
    using RecordType = Garage;

    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> website;
    std::optional<QString> notes;
};

// One garage or workshop that services the owner's vehicles.
// A row of "garages"; the table's description is in garage.cpp.
struct Garage : Record<Garage>, GarageDraft {
    static const TableSchema<Garage> &schema();
};

using GaragesCompanion = Companion<Garage>;

} // namespace peld
