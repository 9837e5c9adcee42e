#pragma once

#include "store/sql_value.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>

namespace peld::test {

// How a file of an older schema version looked. By default exactly what the table
// descriptions give as of that version; a build may have had some tables or columns
// earlier, or some columns later, than its version says.
struct OldLayout {
    int version = 1;
    QStringList extraTables;                   // present already, with every column
    QList<QPair<QString, QString>> extraColumns;   // (table, column) present already
    QList<QPair<QString, QString>> missingColumns; // (table, column) not yet present
};

// A database file written as `layout` describes, straight through SQLite (not through
// AppDatabase), with user_version set to its version. Rows go in by column name.
class OldDatabaseFile {
public:
    OldDatabaseFile(const QString &path, const OldLayout &layout);
    ~OldDatabaseFile();

    // Inserts one row; `values` name the columns it sets.
    OldDatabaseFile &insert(const QString &table, const QList<QPair<QString, SqlValue>> &values);
    // A vehicle with its NOT NULL columns of the oldest layout set.
    OldDatabaseFile &insertVehicle(const QString &id, qint64 stamp);
    // Sets the stored version (for versions no build of ours writes).
    void setUserVersion(qint64 version);
    // The connection, for statements of a test's own.
    SQLite::Database &db() { return *db_; }
    // Closes the connection; the file stays.
    void close();

private:
    std::unique_ptr<SQLite::Database> db_;
};

} // namespace peld::test
