/*
 * Decides after each unlock whether an automatic sync may go ahead: the setting is on, ten minutes
 * have passed by the monotonic clock, and the connection is allowed. It then runs every signed-in
 * drive in turn and writes one dated status line. runOnUnlock starts attempt as a coroutine nobody
 * awaits. resetInMemory moves the generation on, so an attempt begun before it writes no status.
 */
#include "sync/auto_sync.h"

#include "core/bound_task.h"
#include "core/clock.h"
#include "core/errors.h"
#include "frame/preferences/sync_preferences.h"
#include "platform/network_connection.h"
#include "sync/cloud_auth.h"
#include "sync/cloud_sync_service.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace peld {

Q_LOGGING_CATEGORY(lcAutoSync, "peld.sync.auto")

AutoSync::AutoSync(Parts parts, QObject *parent) : QObject(parent), parts_(std::move(parts)) {}

bool AutoSync::autoSyncDue(std::optional<qint64> lastAttemptMs, qint64 nowMs)
{
    // With no earlier attempt it is always due; with the last attempt at 1,000,000 ms it is due
    // from 1,600,000 ms onward, because 600,000 equals intervalMs.
    return !lastAttemptMs || nowMs - *lastAttemptMs >= intervalMs;
}

void AutoSync::runOnUnlock()
{
    // Nobody waits: the task runs on by itself and reports through the status.
    [](AutoSync *self) -> QCoro::Task<void> { co_await self->attempt(); }(this);
}

QCoro::Task<void> AutoSync::attempt()
{
    const LifeGuard alive = guardedBy(this);
    // Compared after the drive loop, so a resetInMemory during the awaits suppresses the report.
    const int generation = generation_;
    try {
        if (!parts_.preferences.isAuto())
            co_return;
        const qint64 now = parts_.clock.monotonicMs();
        if (!autoSyncDue(lastAttemptMs_, now))
            co_return;

        const std::optional<QList<ConnectionKind>> kinds = parts_.network.currentKinds();
        // A platform that cannot tell the kind does not stop the attempt; the status says so.
        if (kinds) {
            const bool online = std::any_of(kinds->begin(), kinds->end(),
                                            [](ConnectionKind kind) { return kind != ConnectionKind::none; });
            const bool wired = kinds->contains(ConnectionKind::wifi) || kinds->contains(ConnectionKind::ethernet);
            const bool mobile = kinds->contains(ConnectionKind::mobile);
            const bool wifiOnly = parts_.preferences.wifiOnly();
            // With wifiOnly and kinds {mobile} it is skipped, and {mobile, wifi} goes ahead. An
            // empty list or {none} leaves online false, so that is skipped too.
            if (!online || (wifiOnly && mobile && !wired)) {
                say(wifiOnly ? QStringLiteral("skipped (no Wi-Fi connection)")
                             : QStringLiteral("skipped (no connection)"));
                co_return;
            }
        }

        // Marked before the first wait, so that a second unlock meanwhile finds it.
        lastAttemptMs_ = now;

        int synced = 0;
        int changes = 0;
        std::optional<QString> failure;
        // A copy is iterated, so the loop never walks parts_ itself across the awaits.
        const QList<CloudSyncService *> drives = parts_.drives;
        for (CloudSyncService *drive : drives) {
            const QString name = drive->name();
            try {
                if (!co_await drive->auth().isSignedIn())
                    continue;
                const CloudSyncResult result = co_await drive->run([](const QString &) {});
                ++synced;
                changes += result.summary ? result.summary->totalChanges() : 0;
            } catch (const std::exception &e) {
                // One drive's failure does not stop the others; the last failure's text is kept
                // and takes precedence over any success in the outcome.
                failure = name + QStringLiteral(": ") + errorText(e);
            } catch (...) {
                failure = name + QStringLiteral(": unknown error");
            }
            // Checked after each drive, because the object may have been destroyed while a drive
            // was awaited.
            if (!alive)
                co_return;
        }
        if (generation != generation_)
            co_return;

        QString outcome;
        if (failure)
            outcome = QStringLiteral("failed (") + *failure + u')';
        else if (synced > 0)
            outcome = QStringLiteral("done, %1 record change%2").arg(changes).arg(changes == 1 ? QLatin1StringView() : QLatin1StringView("s"));
        else
            outcome = QStringLiteral("nothing to do (not signed in to OneDrive or Google Drive)");
        if (!kinds)
            outcome += QStringLiteral(" (connection type unknown)");
        say(outcome);
    } catch (const std::exception &e) {
        // An escaping error leaves the status unchanged and is only logged at debug level.
        qCDebug(lcAutoSync).noquote() << "Automatic sync failed:" << errorText(e);
    } catch (...) {
        qCDebug(lcAutoSync) << "Automatic sync failed: unknown error";
    }
}

void AutoSync::resetInMemory()
{
    ++generation_;
    lastAttemptMs_.reset();
    status_.reset();
    Q_EMIT changed();
}

void AutoSync::say(const QString &text)
{
    const QDateTime local = parts_.clock.nowUtc().toLocalTime();
    // Day and month have no leading zeros, and the time is on the 24-hour clock.
    status_ = local.toString(QStringLiteral("d/M/yyyy HH:mm")) + QStringLiteral(" - ") + text;
    Q_EMIT changed();
}

} // namespace peld
