#pragma once

#include "core/whole_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <optional>

#if defined(Q_OS_LINUX)
#include <sys/mount.h>
#include <sys/resource.h>
#endif

namespace peld::test {

// Writes that fail as they do on a full disk, with the operating system's own reason:
// - sizeLimit: no file of the process may grow (a file size limit of 0), so a write fails
//   with "File too large". Works everywhere, as root too. While it holds nothing else of
//   the test may write a file (its log included, when that goes to a file): hold it only
//   around the write under test.
// - fullFileSystem: a small file system mounted over `folder` (made empty beforehand) and
//   filled up, so a write there fails with "No space left on device". Only where the
//   process may mount one (root with that right); unavailable() says why not.
class FullDisk {
public:
    enum class Kind { sizeLimit, fullFileSystem };

    // `size`: how large the small file system is (room for a records file, say);
    // `files`: how many files it may hold, when not as many as it likes (then fill() takes
    // them all, so that no new file can be made either, as on a disk whose folders need a
    // block more for a new name).
    FullDisk(Kind kind, QString folder, qint64 size = 64 * 1024, int files = 0)
        : kind_(kind), folder_(std::move(folder)), files_(files)
    {
#if defined(Q_OS_LINUX)
        if (kind_ == Kind::sizeLimit)
            return;
        QDir().mkpath(folder_);
        QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
        if (files_ > 0)
            options += ",nr_inodes=" + QByteArray::number(files_);
        if (::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
            != 0) {
            unavailable_ = QStringLiteral("no small file system can be mounted here: %1").arg(systemReason(errno));
            return;
        }
        mounted_ = true;
#else
        unavailable_ = QStringLiteral("only on Linux");
#endif
    }

    ~FullDisk()
    {
        release();
#if defined(Q_OS_LINUX)
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
#endif
    }

    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // The rows of a data-driven test over both kinds, in the column "kind".
    static void addKindRows()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("file size limit") << int(Kind::sizeLimit);
        QTest::newRow("full file system") << int(Kind::fullFileSystem);
    }

    std::optional<QString> unavailable() const { return unavailable_; }

    // The system's reason for a write that fails while the disk is full.
    QString reason() const { return systemReason(kind_ == Kind::sizeLimit ? EFBIG : ENOSPC); }

    // From now until release(), a write fails once it would go past `roomLeft` bytes (a
    // large write with some room left is then cut short before the next one fails).
    void fill(qint64 roomLeft = 0)
    {
#if defined(Q_OS_LINUX)
        if (kind_ == Kind::sizeLimit) {
            if (!limited_) {
                ::getrlimit(RLIMIT_FSIZE, &before_);
                previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
                const rlimit room{rlim_t(roomLeft), before_.rlim_max};
                ::setrlimit(RLIMIT_FSIZE, &room);
                limited_ = true;
            }
            return;
        }
        if (!mounted_)
            return;
        QFile filler(QDir(folder_).filePath(QStringLiteral(".filler")));
        if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QByteArray block(4096, '\0');
            while (filler.write(block) > 0) {
            }
            filler.resize(std::max<qint64>(0, filler.size() - roomLeft));
        }
        for (int i = 0; files_ > 0 && i < files_; ++i) {
            QFile taken(QDir(folder_).filePath(QStringLiteral(".taken-%1").arg(i)));
            if (!taken.open(QIODevice::WriteOnly))
                break;
        }
#endif
    }

    void release()
    {
#if defined(Q_OS_LINUX)
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &before_);
            std::signal(SIGXFSZ, previousSignal_);
            limited_ = false;
        }
        if (mounted_) {
            QFile::remove(QDir(folder_).filePath(QStringLiteral(".filler")));
            for (int i = 0; i < files_; ++i)
                QFile::remove(QDir(folder_).filePath(QStringLiteral(".taken-%1").arg(i)));
        }
#endif
    }

private:
    Kind kind_;
    QString folder_;
    int files_ = 0;
    std::optional<QString> unavailable_;
    bool mounted_ = false;
#if defined(Q_OS_LINUX)
    bool limited_ = false;
    rlimit before_{};
    void (*previousSignal_)(int) = SIG_DFL;
#endif
};

} // namespace peld::test
