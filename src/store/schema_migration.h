#pragma once

#include <functional>

namespace peld {

class Session;

// The schema step the worker runs on the first statement, after reading the stored
// user_version: `onCreate` for 0 (a database without a schema), `onUpgrade` with the stored
// version for any other version but the current one. On success the worker then stores
// the current version; when either throws, the stored version stays as it was and the
// error reaches the first statement.
struct SchemaMigration {
    std::function<void(Session &)> onCreate;
    std::function<void(Session &, int fromVersion, int toVersion)> onUpgrade;

    // Creation of the nine tables in creation order, and the upgrade of older databases.
    static SchemaMigration standard();
};

// Creates the nine tables in creation order, each with all its columns.
void createAllTables(Session &session);

// Brings a database of schema version `fromVersion` up to `toVersion`.
void upgradeSchema(Session &session, int fromVersion, int toVersion);

} // namespace peld
