#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>

namespace peld::test {

// The first 100 bytes of an SQLite file whose header carries `userVersion`, and `tail`.
inline QByteArray sqliteHeader(quint32 userVersion, const QByteArray &tail = {})
{
    QByteArray h("SQLite format 3\0", 16);
    h.append(QByteArray(84, '\0'));
    h[60] = char(userVersion >> 24);
    h[61] = char(userVersion >> 16);
    h[62] = char(userVersion >> 8);
    h[63] = char(userVersion);
    return h + tail;
}

// Writes `data` to `path`, making its folder first.
inline void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The whole file, or nothing when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rights the group and others have on the file or folder at `path` (none: it is the
// owner's alone).
inline QFileDevice::Permissions othersRights(const QString &path)
{
    return QFile::permissions(path)
           & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
              | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Gives the group and others read rights on `path` (and search rights on a folder), as a
// file or folder made with the usual mode has them.
inline void letOthersRead(const QString &path)
{
    auto rights = QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (QFileInfo(path).isDir())
        rights |= QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(path, rights));
}

// A real database file at `path` (replaced when there is one) whose header carries
// `userVersion` and whose one table "marker" holds `text`.
inline void writeDatabaseFile(const QString &path, quint32 userVersion, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE marker (text TEXT)");
    SQLite::Statement insert(db, "INSERT INTO marker VALUES (?)");
    insert.bind(1, text.toStdString());
    insert.exec();
    db.exec("PRAGMA user_version = " + std::to_string(userVersion));
}

// The text in the "marker" table of the database at `path` when it opens and passes the
// integrity check, otherwise nothing.
inline std::optional<QString> markerOf(const QString &path)
{
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        if (db.execAndGet("PRAGMA integrity_check").getString() != "ok")
            return std::nullopt;
        return QString::fromStdString(db.execAndGet("SELECT text FROM marker").getString());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace peld::test
