#pragma once

#include "core/clock.h"

#include <functional>

namespace peld {

class Session;

// The schema version this build creates and upgrades to, kept in the SQLite header's
// user_version (0 there means a file without a schema).
inline constexpr int currentSchemaVersion = 15;

// The schema step the worker runs on the first statement, after reading the stored
// user_version: `onCreate` for 0 (a database without a schema), `onUpgrade` with the stored
// version for any older one. Either runs in one transaction with the storing of the
// current version, so when it throws the file keeps its data and its stored version, and
// the error reaches the first statement. A version newer than ours is never opened.
struct SchemaMigration {
    std::function<void(Session &)> onCreate;
    std::function<void(Session &, int fromVersion, int toVersion)> onUpgrade;

    // Creation of the nine tables in creation order, and the upgrade of older databases;
    // `clock` stamps the garages the upgrade makes and must outlive the database.
    static SchemaMigration standard(const Clock &clock);
};

// Creates the nine tables in creation order, each with all its columns.
void createAllTables(Session &session);

// Brings a database of schema version `fromVersion` up to `toVersion`: every step numbered
// above `fromVersion` runs, in order, and each skips the tables and columns already there.
// `afterStep`, when given, is called with each step's number once the step has run.
void upgradeSchema(Session &session, int fromVersion, int toVersion, const Clock &clock,
                   const std::function<void(int step)> &afterStep = {});

} // namespace peld
