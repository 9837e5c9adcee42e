#include "store/garage.h"

namespace peld {

const TableSchema<Garage> &Garage::schema()
{
    static const TableSchema<Garage> schema = [] {
        TableSchema<Garage> t(QStringLiteral("garages"), QStringLiteral("Garage"), QStringLiteral("GaragesCompanion"),
                             10);
        t.column("id", &Garage::id)
            .column("name", &Garage::name)
            .column("phone", &Garage::phone)
            .column("email", &Garage::email)
            .column("address", &Garage::address)
            .column("website", &Garage::website)
            .column("notes", &Garage::notes)
            .stamps();
        return t;
    }();
    return schema;
}

} // namespace peld
