#include "support/old_database_file.h"

#include "store/schema_tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace peld::test {

namespace {

bool listed(const QList<QPair<QString, QString>> &list, const QString &table, const QString &column)
{
    return list.contains(qMakePair(table, column));
}

void bind(SQLite::Statement &statement, int index, const SqlValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        statement.bind(index, int64_t(*i));
    else if (const auto *d = std::get_if<double>(&value))
        statement.bind(index, *d);
    else if (const auto *t = std::get_if<QString>(&value))
        statement.bind(index, t->toStdString());
    else
        statement.bind(index);
}

} // namespace

OldDatabaseFile::OldDatabaseFile(const QString &path, const OldLayout &layout)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    db_ = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const TableInfo *table : tablesInCreationOrder()) {
        const bool whole = layout.extraTables.contains(table->sqlName());
        if (!whole && table->since() > layout.version)
            continue;
        QList<ColumnInfo> columns;
        for (const ColumnInfo &column : table->columns()) {
            const bool present = whole || column.since <= layout.version
                || listed(layout.extraColumns, table->sqlName(), column.name);
            if (present && !listed(layout.missingColumns, table->sqlName(), column.name))
                columns.append(column);
        }
        db_->exec(table->createSql(columns).toStdString());
    }
    setUserVersion(layout.version);
}

OldDatabaseFile::~OldDatabaseFile() = default;

OldDatabaseFile &OldDatabaseFile::insert(const QString &table, const QList<QPair<QString, SqlValue>> &values)
{
    QStringList names;
    QStringList marks;
    for (const auto &[name, value] : values) {
        names << quoted(name);
        marks << QStringLiteral("?");
    }
    SQLite::Statement statement(*db_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(quoted(table), names.join(QStringLiteral(", ")),
                                               marks.join(QStringLiteral(", ")))
                                          .toStdString());
    for (int i = 0; i < values.size(); ++i)
        bind(statement, i + 1, values[i].second);
    statement.exec();
    return *this;
}

OldDatabaseFile &OldDatabaseFile::insertVehicle(const QString &id, qint64 stamp)
{
    return insert(QStringLiteral("vehicles"), {
                                                  {QStringLiteral("id"), id},
                                                  {QStringLiteral("vehicle_type"), QStringLiteral("Car")},
                                                  {QStringLiteral("make"), QStringLiteral("Ford")},
                                                  {QStringLiteral("model"), QStringLiteral("Focus")},
                                                  {QStringLiteral("engine_type"), QStringLiteral("Petrol")},
                                                  {QStringLiteral("gearbox"), QStringLiteral("Manual")},
                                                  {QStringLiteral("drive"), QStringLiteral("FWD")},
                                                  {QStringLiteral("year_manufactured"), qint64(2012)},
                                                  {QStringLiteral("registration"), QStringLiteral("AB12 CDE")},
                                                  {QStringLiteral("colour"), QStringLiteral("Blue")},
                                                  {QStringLiteral("created_at"), stamp},
                                                  {QStringLiteral("updated_at"), stamp},
                                              });
}

void OldDatabaseFile::setUserVersion(qint64 version)
{
    db_->exec("PRAGMA user_version = " + std::to_string(qint32(quint32(version))));
}

void OldDatabaseFile::close() { db_.reset(); }

} // namespace peld::test
