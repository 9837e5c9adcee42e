/*
 * Describes the garages table once, pairing each SQL column name with a Garage member in the order
 * listed. It is built on the first call and shared after that.
 */
#include "store/garage.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<Garage> &Garage::schema()
{
    static const TableSchema<Garage> schema(
        QStringLiteral("garages"), QStringLiteral("Garage"), QStringLiteral("GaragesCompanion"), 10, [](auto &t) {
            t.column("name", &Garage::name)
                .column("phone", &Garage::phone)
                .column("email", &Garage::email)
                .column("address", &Garage::address)
                .column("website", &Garage::website)
                .column("notes", &Garage::notes);
        });
    return schema;
}

// Every member of these templates is compiled for Garage here.
template class TableSchema<Garage>;
template struct Record<Garage>;
template class Companion<Garage>;

} // namespace peld
