#pragma once

#include <QList>
#include <QString>

namespace peld {

// One released version: dotted version, build date as YYYY-MM-DD, one-line headline.
struct ReleaseEntry {
    QString version;
    QString date;
    QString headline;
};

// Every release of the application, newest first.
const QList<ReleaseEntry> &releaseNotes();

// "2026-12-01" -> "1 Dec 2026"; anything that is not such a date comes back unchanged.
QString formatReleaseDate(const QString &date);

// Compares a dotted version with `running` part by part (a missing or unreadable part
// counts as 0): 1 when `version` is newer, 0 when the same, -1 when older.
int compareVersions(const QString &version, const QString &running);
// The same against the version of this build.
int compareVersions(const QString &version);

// Index of the release that is running in `releaseNotes()`, or -1 when the running
// version is not listed (the row the release notes screen highlights).
qsizetype runningReleaseIndex(const QString &running);
qsizetype runningReleaseIndex();

} // namespace peld
