#include "store/schema_migration.h"

#include "store/schema_tables.h"
#include "store/session.h"

namespace peld {

SchemaMigration SchemaMigration::standard()
{
    return SchemaMigration{&createAllTables, &upgradeSchema};
}

void createAllTables(Session &session)
{
    for (const TableInfo *table : tablesInCreationOrder())
        session.createTable(*table);
}

void upgradeSchema(Session &, int fromVersion, int toVersion)
{
    // A database newer than ours has nothing to upgrade.
    if (fromVersion >= toVersion)
        return;
    throw std::runtime_error(
        QStringLiteral("Upgrading a database of schema version %1 is not supported.").arg(fromVersion).toStdString());
}

} // namespace peld
