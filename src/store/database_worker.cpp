#include "store/database_worker.h"

#include "core/owner_only.h"
#include "store/session.h"
#include "store/store_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <filesystem>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace peld {

namespace {

// What the engine keeps beside the records file, then the file's own name (no suffix).
const std::array<QString, 4> &companionSuffixes()
{
    static const std::array<QString, 4> suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                                 QStringLiteral("-shm"), QString()};
    return suffixes;
}

} // namespace

DatabaseWorker::DatabaseWorker(QString filePath, SchemaMigration migration, ChangeListener onChanged)
    : filePath_(std::move(filePath)), migration_(std::move(migration)), onChanged_(std::move(onChanged)),
      thread_([this] { loop(); })
{
}

DatabaseWorker::~DatabaseWorker()
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            stopping_ = true;
            queue_.push_back(Task{{}, {}, [] {}, {}});
        }
    }
    wake_.notify_one();
    thread_.join();
}

void DatabaseWorker::post(Work work, Failure fail)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(Task{std::move(work), std::move(fail), {}, {}});
            wake_.notify_one();
            return;
        }
    }
    fail(std::make_exception_ptr(DatabaseClosedError(QStringLiteral("The database is closed."))));
}

void DatabaseWorker::stop(std::function<void()> done)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            stopping_ = true;
            queue_.push_back(Task{{}, {}, std::move(done), {}});
            wake_.notify_one();
            return;
        }
    }
    // Already stopping: the thread ends after the earlier marker.
    done();
}

void DatabaseWorker::replaceWithEmpty(std::function<void(std::exception_ptr)> done)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            Task task;
            task.replaced = std::move(done);
            queue_.push_back(std::move(task));
            wake_.notify_one();
            return;
        }
    }
    done(std::make_exception_ptr(DatabaseClosedError(QStringLiteral("The database is closed."))));
}

std::exception_ptr DatabaseWorker::replaceFile()
{
    close();
    openFailure_ = nullptr;
    // The journal first: left alone beside a new file it would be played back into it.
    for (const QString &suffix : companionSuffixes()) {
        const QString path = filePath_ + suffix;
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(path.toStdU16String()), ec);
        if (ec)
            return std::make_exception_ptr(UserError(
                QStringLiteral("Could not delete %1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(ec.message()))));
    }
    open();
    std::exception_ptr failed = openFailure_;
    openFailure_ = nullptr;
    return failed;
}

void DatabaseWorker::loop()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty(); });
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        if (task.stopped) {
            close();
            task.stopped();
            return;
        }
        if (task.replaced) {
            task.replaced(replaceFile());
            continue;
        }
        try {
            if (!session_ && !openFailure_)
                open();
            if (openFailure_)
                std::rethrow_exception(openFailure_);
            task.work(*session_);
        } catch (...) {
            task.fail(std::current_exception());
        }
        if (session_)
            announceChanges(*session_);
    }
}

void DatabaseWorker::announceChanges(Session &session)
{
    const QSet<QString> changed = session.takeChanged();
    if (!changed.isEmpty() && onChanged_)
        onChanged_(changed);
}

void DatabaseWorker::open()
{
    try {
        makeOwnerOnlyFolder(QFileInfo(filePath_).absolutePath());
        const bool existed = QFileInfo::exists(filePath_);
        // The records are private from their first byte: a records file and companions an
        // earlier start or another program left open to others are the owner's alone from
        // now on, and a new file is made owner-only before the engine opens it. The engine
        // gives the journal and the "-wal"/"-shm" files it makes the mode of the records file.
        for (const QString &suffix : companionSuffixes())
            keepToOwner(filePath_ + suffix);
        if (!existed)
            makeOwnerOnlyFile(filePath_);
        try {
            database_ = std::make_unique<SQLite::Database>(filePath_.toStdString(),
                                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        } catch (const SQLite::Exception &) {
#if defined(Q_OS_UNIX)
            const int fd = ::open(QFile::encodeName(filePath_).constData(), O_RDONLY | O_CLOEXEC);
            const int refused = fd < 0 ? errno : 0;
            if (fd >= 0)
                ::close(fd);
            if (existed && refused == EACCES)
                throw UnreadableDatabaseError(filePath_, QFileInfo(filePath_).ownerId() != uint(::geteuid()));
#endif
            throw;
        }
        refuseUnusableCompanions();
        // A file without write permission opens read-only; every later save would fail.
        if (sqlite3_db_readonly(database_->getHandle(), "main") == 1)
            throw ReadOnlyDatabaseError(filePath_);
        // Another connection (a safety copy being read, a sample open) waits its turn.
        database_->setBusyTimeout(5000);
        session_ = std::make_unique<Session>(*database_);
        const qint64 stored = session_->userVersion();
        // A newer build's file is left exactly as it is: opening it as ours would relabel
        // its schema and lose what that build keeps.
        if (stored > currentSchemaVersion)
            throw NewerDatabaseError(stored);
        if (stored != currentSchemaVersion) {
            // The step and the new version together, or neither.
            session_->transaction([&](Session &session) {
                if (stored == 0)
                    migration_.onCreate(session);
                else
                    migration_.onUpgrade(session, int(stored), currentSchemaVersion);
                session.setUserVersion(currentSchemaVersion);
            });
        }
        session_->takeChanged();
    } catch (...) {
        openFailure_ = std::current_exception();
        close();
    }
}

void DatabaseWorker::refuseUnusableCompanions() const
{
#if defined(Q_OS_UNIX)
    for (const QString &suffix : companionSuffixes()) {
        if (suffix.isEmpty())
            continue;
        const QString path = filePath_ + suffix;
        // Asked of the rights, not by opening it: closing a file this process has open
        // elsewhere would drop the engine's locks on it.
        if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK | W_OK, AT_EACCESS) != 0
            && (errno == EACCES || errno == EPERM)) {
            const QFileInfo refused(path);
            throw UnusableJournalError(path, refused.ownerId() != uint(::geteuid()), refused.owner());
        }
    }
#endif
}

void DatabaseWorker::close()
{
    session_.reset();
    database_.reset();
}

} // namespace peld
