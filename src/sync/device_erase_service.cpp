#include "sync/device_erase_service.h"

#include "core/background.h"
#include "core/errors.h"
#include "core/owner_only.h"
#include "core/settings_store.h"
#include "core/whole_file.h"
#include "reminders/notification_service.h"
#include "frame/preferences/app_preferences.h"
#include "platform/secret_store.h"
#include "store/app_database.h"
#include "sync/auto_sync.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStorageInfo>

#include <filesystem>
#include <vector>

Q_LOGGING_CATEGORY(lcErase, "peld.erase")

namespace peld {

namespace fs = std::filesystem;

namespace {

fs::path fsPath(const QString &path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString shown(const fs::path &path) { return QDir::toNativeSeparators(QFile::decodeName(path.string().c_str())); }

QString message(const std::error_code &error) { return QString::fromLocal8Bit(error.message()); }

// Removes everything inside `folder`, never through a link; adds what stayed to `left`.
void removeInside(const fs::path &folder, const DeviceEraseService::Remover &remove, QStringList &left)
{
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec) {
        // What could be listed is still tried; the folder stays with the rest.
        qCWarning(lcErase).noquote() << "Could not list" << shown(folder) << ':' << message(ec);
        left << shown(folder);
    }
    for (const fs::path &entry : entries) {
        std::error_code statusError;
        const bool realFolder = fs::symlink_status(entry, statusError).type() == fs::file_type::directory;
        const qsizetype before = left.size();
        if (realFolder)
            removeInside(entry, remove, left);
        if (left.size() > before)
            continue; // a folder keeps what stayed inside it
        if (const std::optional<QString> failure = remove(shown(entry))) {
            qCWarning(lcErase).noquote() << "Could not delete" << shown(entry) << ':' << *failure;
            left << shown(entry);
        }
    }
}

QString sentence(QString text)
{
    text = text.trimmed();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

DeviceEraseService::DeviceEraseService(AppDatabase &database, Folders folders, SettingsStore &settings,
                                       AppPreferences &preferences, SecretStore &secrets,
                                       NotificationService *notifications, AutoSync *autoSync)
    : database_(database), folders_(std::move(folders)), settings_(settings), preferences_(preferences),
      secrets_(secrets), notifications_(notifications), autoSync_(autoSync)
{
}

std::optional<QString> DeviceEraseService::removeOne(const QString &path)
{
    std::error_code ec;
    fs::remove(fsPath(path), ec);
    if (ec)
        return message(ec);
    return std::nullopt;
}

QFuture<QStringList> DeviceEraseService::emptyFolder(const QString &path, Remover remover)
{
    return runInBackground([path, remover = std::move(remover)]() {
        QStringList left;
        std::error_code ec;
        // The folder itself is resolved once: an owner may have moved it to another disk and
        // left a link, and the stores write through that link.
        const fs::path folder = fs::canonical(fsPath(path), ec);
        if (ec == std::errc::no_such_file_or_directory)
            return left;
        if (ec) {
            qCWarning(lcErase).noquote() << "Could not reach" << path << ':' << message(ec);
            left << QDir::toNativeSeparators(path);
            return left;
        }
        if (!fs::is_directory(folder, ec))
            return left; // not a folder to empty
        removeInside(folder, remover, left);
        return left;
    });
}

bool DeviceEraseService::isUnfinished(const QString &markFile) { return QFileInfo::exists(markFile); }

QString DeviceEraseService::finishedText(const EraseOutcome &outcome)
{
    const QString finished = QStringLiteral("PELD finished deleting all data, which was interrupted the last time "
                                            "PELD ran.");
    if (outcome.leftBehind.isEmpty())
        return finished;
    return finished + QLatin1Char(' ') + leftBehindText(outcome.leftBehind);
}

void DeviceEraseService::passed(Step step) const
{
    if (stepHook_)
        stepHook_(step);
}

QCoro::Task<void> DeviceEraseService::writeMark()
{
    const QString mark = folders_.mark;
    const std::optional<QString> unmarked = co_await runInBackground([mark]() -> std::optional<QString> {
        const QString folder = QFileInfo(mark).absolutePath();
        if (!makeOwnerOnlyFolder(folder))
            return QStringLiteral("the folder %1 could not be created").arg(QDir::toNativeSeparators(folder));
        return writeWholeFile(mark, QByteArray());
    });
    if (unmarked) {
        // A disk with no room for the mark has none for the steps after it either.
        const std::optional<QString> full = noRoomText(QFileInfo(mark).absolutePath(), roomToBegin);
        throw UserError(QStringLiteral("Could not begin deleting all data: %1.").arg(full.value_or(*unmarked)));
    }
}

QCoro::Task<std::optional<QString>> DeviceEraseService::clearSecrets()
{
    try {
        co_await secrets_.clearAll();
    } catch (const std::exception &e) {
        co_return errorText(e);
    } catch (...) {
        co_return QStringLiteral("The secret store could not be emptied.");
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DeviceEraseService::deleteRecords()
{
    // The file goes whole and a new empty one takes its place: that frees its space, where
    // deleting every row needs room for a journal of them, which a nearly full disk lacks.
    try {
        co_await database_.replaceWithEmpty();
    } catch (const std::exception &e) {
        co_return noRoomText(QFileInfo(database_.filePath()).absolutePath(), roomForEmptyRecords).value_or(errorText(e));
    } catch (...) {
        co_return QStringLiteral("The records could not be deleted.");
    }
    co_return std::nullopt;
}

std::optional<QString> DeviceEraseService::noRoomText(const QString &folder, qint64 needed)
{
    const QStorageInfo disk(folder);
    const qint64 free = disk.isValid() ? disk.bytesAvailable() : -1;
    if (free < 0 || free >= needed)
        return std::nullopt;
    const qint64 kilobytes = (needed - free + 1023) / 1024;
    return QStringLiteral("The disk that holds %1 is full: free at least %2 KB on it")
        .arg(QDir::toNativeSeparators(folder))
        .arg(kilobytes);
}

std::optional<QString> DeviceEraseService::clearSettings()
{
    std::optional<QString> failure;
    if (!settings_.clear())
        failure = QStringLiteral("Could not clear the settings: %1").arg(settings_.lastFailure());
    preferences_.resetAllInMemory();
    if (autoSync_)
        autoSync_->resetInMemory();
    return failure;
}

QCoro::Task<void> DeviceEraseService::replanNotifications()
{
    if (!notifications_)
        co_return;
    try {
        co_await notifications_->reschedule();
    } catch (const std::exception &e) {
        qCWarning(lcErase).noquote() << "Could not plan the notifications afresh:" << errorText(e);
    }
}

QCoro::Task<void> DeviceEraseService::removeMark(QStringList left)
{
    const QString mark = folders_.mark;
    Remover remover = remover_;
    if (const std::optional<QString> stays = co_await runInBackground([mark, remover] { return remover(mark); })) {
        // While it stands every start takes the erase as unfinished and finishes it: a
        // password set or a record entered meanwhile would go with it. So the erase counts
        // as unfinished, and nothing more is offered until the file is gone.
        qCWarning(lcErase).noquote() << "Could not remove the erase mark" << mark << ':' << *stays;
        QString text = QStringLiteral("The file %1, which marks deleting all data as unfinished, could not be "
                                      "removed: %2")
                           .arg(QDir::toNativeSeparators(mark), sentence(*stays));
        if (!left.isEmpty())
            text += QLatin1Char(' ') + sentence(leftBehindText(left));
        throw EraseUnfinished(text + QStringLiteral(" Remove that file, then start PELD again."));
    }
}

QCoro::Task<EraseOutcome> DeviceEraseService::eraseEverything()
{
    // No erase begins without its mark: a run stopped part-way leaves it, and the next
    // start finishes the erase before anything else.
    co_await writeMark();
    passed(Step::markWritten);

    // From here on every step runs whatever failed before it; the first failure is kept.
    std::optional<QString> failure;
    const auto keep = [&failure](const std::optional<QString> &what) {
        if (!what)
            return;
        qCWarning(lcErase).noquote() << "Erase step failed:" << *what;
        if (!failure)
            failure = what;
    };

    // The secrets first: a file that cannot be deleted never leaves the old password in place.
    keep(co_await clearSecrets());
    passed(Step::secretsRemoved);

    // What frees space before what needs some: the copies and files, then the records.
    QStringList left = co_await emptyFolder(folders_.backups, remover_);
    passed(Step::copiesRemoved);

    left += co_await emptyFolder(folders_.photos, remover_);
    left += co_await emptyFolder(folders_.documents, remover_);
    passed(Step::filesRemoved);

    keep(co_await deleteRecords());
    passed(Step::recordsRemoved);

    // The settings last: until then they name the secret store that a finishing start opens.
    keep(clearSettings());
    passed(Step::settingsRemoved);

    co_await replanNotifications();

    if (failure)
        throw EraseUnfinished(sentence(*failure)
                              + QStringLiteral(" PELD finishes deleting all data the next time it starts."));
    co_await removeMark(left);
    co_return EraseOutcome{left};
}

} // namespace peld
