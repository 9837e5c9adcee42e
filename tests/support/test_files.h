#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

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

} // namespace peld::test
