#pragma once

#include "core/app_paths.h"
#include "core/clock.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace peld {

// Protects the owner's database against a failed schema upgrade: before the first open
// of a database whose stored schema version is older than ours, the file is copied into
// the safety-copy folder, keeping the newest three such copies; the upgrade-failed screen
// can put a copy back. A copy takes the file's "-journal" or "-wal" with it and is opened
// once, so it holds by itself the data the live file holds even after a crash in the
// middle of a write (when the file alone is half written).
//
// One object, made by start-up over the paths the database is actually opened at, and
// handed to whoever needs it (the start-up steps, the settings screen's database line,
// the upgrade-failed window's restore), so the copy, the line and a restore all name the
// same file.
class DbSafety {
public:
    explicit DbSafety(AppPaths paths);

    // "backups" in "PELD" in the documents folder: the before-upgrade and before-import copies.
    static QString backupsFolder(const AppPaths &paths);

    // The live database file and the safety-copy folder, once known.
    std::optional<QString> databasePath() const;
    std::optional<QString> backupsDirectory() const;
    // Start-up records the opened file when no copy was made.
    void setDatabasePath(const QString &path);

    // The first `tessaly.sqlite` found in the documents, application-support and cache
    // folders, in that order. Never fails.
    QFuture<std::optional<QString>> findDatabase() const;

    // Copies the live database when its stored version lies between 1 and 14 and prunes
    // older copies; gives the new copy, or nothing when none was made. Never fails. The
    // log names the copy made, or, when none could be made, the newest whole earlier copy
    // the upgrade relies on. What a restore stopped part-way left beside the live file
    // goes first.
    QFuture<std::optional<QString>> backupBeforeUpgrade(const Clock &clock);
    // Why the copy due at this start could not be made (the system's reason, such as "No
    // space left on device"); nothing when none was due or it was made.
    std::optional<QString> copyFailure() const;
    // Whether the live file held no bytes at all when the copy due at this start was
    // looked for (the engine takes such a file for a new, empty store).
    bool liveFileWasEmpty() const;
    // The sentence that tells the owner so once start-up is done.
    static QString copyFailedText(const QString &reason);

    // Puts `backup` back over the live database file, removing the live file's companions.
    // Nothing of the live file changes unless the copy opens. Fails with the error of the
    // step that failed (as a UserError).
    QFuture<void> restore(const QString &backup) const;

    // A safety copy made at an earlier start, and the local time it was made.
    struct EarlierCopy {
        QString path;
        QDateTime madeAt;
    };
    // The newest before-upgrade copy in the safety-copy folder, or nothing.
    std::optional<EarlierCopy> newestEarlierCopy() const;
    // As restore, but first keeps the live file and its journal or log, as they are, in the
    // safety-copy folder under "damaged-<yyyyMMdd-HHmmss>.sqlite" of `clock`'s local now
    // (never pruned); nothing is put back unless that keeping succeeded.
    QFuture<void> restoreKeepingDamaged(const QString &backup, const Clock &clock) const;

    // The schema version in a database file's header, or nothing for a short or foreign
    // file.
    static std::optional<qint64> readVersion(const QString &file);

    // "before-upgrade-v<from>-to-v15-<yyyyMMdd-HHmmss>.sqlite" of the local time `at`.
    static QString upgradeBackupName(int fromVersion, const QDateTime &at);
    // "damaged-<yyyyMMdd-HHmmss>.sqlite" of the local time `at`.
    static QString damagedFileName(const QDateTime &at);

    // Of the given file names, the before-upgrade copies beyond the newest three.
    static QStringList upgradeBackupsToPrune(const QStringList &names);

private:
    // Deletes the copies beyond the newest three and what interrupted copies left.
    static void prune(const QString &folder);
    // Makes `backup` whole beside `live`, then replaces `live` and its companions with it.
    static void putBack(const QString &backup, const QString &live);
    // The live file restore works on: the one at its usual place, else the remembered one;
    // fails while another PELD has it open.
    static QString liveForRestore(const AppPaths &paths, const std::optional<QString> &remembered);

    // What is learnt about the files; the copy made in the background writes it too.
    struct Known;

    AppPaths paths_;
    std::shared_ptr<Known> known_;
};

} // namespace peld
