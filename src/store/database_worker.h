#pragma once

#include "store/schema_migration.h"

#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace SQLite {
class Database;
}

namespace peld {

class Session;

// One SQLite file on one dedicated thread. Work runs there one piece at a time, in the
// order it was posted. The first piece opens the file (creating its folder and the file
// when missing), reads user_version, runs the schema step and stores the current version,
// the last two in one transaction; a failure there, or a stored version newer than ours,
// fails that piece and every later one with the same error.
class DatabaseWorker {
public:
    using Work = std::function<void(Session &)>;
    using Failure = std::function<void(std::exception_ptr)>;
    // Called on the worker thread after a piece of work that changed tables.
    using ChangeListener = std::function<void(const QSet<QString> &tables)>;

    DatabaseWorker(QString filePath, SchemaMigration migration, ChangeListener onChanged);
    // Finishes the work already posted, closes the connection and ends the thread.
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    const QString &filePath() const { return filePath_; }

    // Runs `work` after everything posted before it; `fail` is called instead (or after
    // `work` threw) with the error. After `stop`, `fail` is called at once.
    void post(Work work, Failure fail);

    // Reports the tables the work so far changed, now rather than when the current piece
    // ends (worker thread only). Work that completes a future calls it first, so whoever
    // sees the future finished finds the change already announced.
    void announceChanges(Session &session);

    // After the work already posted: closes the connection and ends the thread, then calls
    // `done` on the worker thread. Later posts fail.
    void stop(std::function<void()> done);
    // After the work already posted: closes the connection, removes the file with its
    // journal and log, and opens a new empty one, as at a first start. `done` (worker
    // thread) gets the failure, or nothing once the new file is made; after a failure the
    // next piece of work tries to open the file again.
    void replaceWithEmpty(std::function<void(std::exception_ptr)> done);

private:
    struct Task {
        Work work;
        Failure fail;
        std::function<void()> stopped; // set for the stop marker
        std::function<void(std::exception_ptr)> replaced; // set for a replacement by an empty file
    };

    void loop();
    void open();
    // Fails with UnusableJournalError when what the engine keeps beside the file is there
    // and this user account may not change it.
    void refuseUnusableCompanions() const;
    void close();
    std::exception_ptr replaceFile();

    const QString filePath_;
    const SchemaMigration migration_;
    const ChangeListener onChanged_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    bool stopping_ = false;

    // Worker thread only.
    std::unique_ptr<SQLite::Database> database_;
    std::unique_ptr<Session> session_;
    std::exception_ptr openFailure_;

    std::thread thread_;
};

} // namespace peld
