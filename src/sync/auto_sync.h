#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace peld {

class Clock;
class CloudSyncService;
class NetworkConnection;
class SyncPreferences;

// Sync with the signed-in cloud drives after each unlock, at most once every ten minutes
// and only over a connection the owner allows. An observable value: changed() is
// announced whenever its status changes.
class AutoSync : public QObject {
    Q_OBJECT

public:
    // The least time from one attempt that went ahead to the next.
    static constexpr qint64 intervalMs = 10 * 60 * 1000;

    struct Parts {
        QList<CloudSyncService *> drives; // OneDrive first, then Google Drive
        const SyncPreferences &preferences;
        NetworkConnection &network;
        const Clock &clock; // the monotonic time for the interval, local time for the status
    };

    explicit AutoSync(Parts parts, QObject *parent = nullptr);

    // Whether an attempt may go ahead, given when the last one did (monotonic ms).
    static bool autoSyncDue(std::optional<qint64> lastAttemptMs, qint64 nowMs);

    // Called without waiting after every unlock; does nothing unless switched on and
    // due. Its outcome goes to the status line only.
    void runOnUnlock();
    // What runOnUnlock starts, for those who wait for its end. Never fails.
    QCoro::Task<void> attempt();

    // "d/M/yyyy HH:mm - <message>" of the last attempt; absent at start and after an erase.
    std::optional<QString> statusText() const { return status_; }
    // Forgets the last attempt and the status line (after the erase of everything); an
    // attempt still under way then reports nothing.
    void resetInMemory();

Q_SIGNALS:
    void changed();

private:
    void say(const QString &text);

    Parts parts_;
    std::optional<qint64> lastAttemptMs_;
    std::optional<QString> status_;
    int generation_ = 0; // moved on by resetInMemory
};

} // namespace peld
