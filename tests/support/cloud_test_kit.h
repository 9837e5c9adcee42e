#pragma once

#include "support/await.h"
#include "support/fake_cloud_peers.h"
#include "support/advancing_delay.h"
#include "support/memory_secret_store.h"
#include "sync/cloud_errors.h"
#include "sync/device_code_auth.h"
#include "sync/google_drive_client.h"
#include "sync/onedrive_client.h"

#include <memory>

#include <QCryptographicHash>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QTest>

Q_DECLARE_METATYPE(peld::test::FakeIdentity::Kind)

namespace peld::test {

// A `kind` column with one row per provider.
inline void addBothProviders()
{
    QTest::addColumn<FakeIdentity::Kind>("kind");
    QTest::newRow("OneDrive") << FakeIdentity::Kind::microsoft;
    QTest::newRow("Google Drive") << FakeIdentity::Kind::google;
}

// The owner's sentence of the error `task` ends with (a cloud, sync or other owner's
// error), or "(no error)".
template <typename T>
QString cloudFailureOf(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const UserError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// A task under way while the test acts on its peers: `done` once it has ended, and then
// `failure` holds the owner's sentence it ended with, if any.
class RunningTask {
public:
    template <typename T>
    explicit RunningTask(QCoro::Task<T> &&task) : running_(watch(std::move(task)))
    {
    }
    RunningTask(const RunningTask &) = delete;
    RunningTask &operator=(const RunningTask &) = delete;

    bool done() const { return done_; }
    const QString &failure() const { return failure_; }

private:
    template <typename T>
    QCoro::Task<void> watch(QCoro::Task<T> task)
    {
        try {
            co_await std::move(task);
        } catch (const UserError &e) {
            failure_ = e.message();
        }
        done_ = true;
    }

    bool done_ = false;
    QString failure_;
    QCoro::Task<void> running_; // last: it starts at once and sets the two above
};

// The SHA-256 of a file's content in hex, or nothing when it cannot be read.
inline QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// The peers of a cloud test: the fake server, a clock that stands still, a delay that
// moves it, an in-memory secret store, and once `makeAuth` ran the sign-in of a provider
// whose identity service is the fake server.
class CloudPeers {
protected:
    bool startPeers()
    {
        server_ = std::make_unique<FakeHttpServer>();
        clock_ = std::make_unique<FixedClock>();
        delay_ = std::make_unique<AdvancingDelay>(*clock_);
        secrets_ = std::make_unique<MemorySecretStore>();
        return server_->listen();
    }
    void makeAuth(FakeIdentity::Kind kind)
    {
        identity_ = std::make_unique<FakeIdentity>(kind, *server_);
        auth_ = std::make_unique<DeviceCodeAuth>(identity_->provider(), *secrets_, *clock_, *delay_);
    }
    void stopPeers()
    {
        auth_.reset();
        server_.reset();
    }

    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<FixedClock> clock_;
    std::unique_ptr<AdvancingDelay> delay_;
    std::unique_ptr<MemorySecretStore> secrets_;
    std::unique_ptr<FakeIdentity> identity_;
    std::unique_ptr<DeviceCodeAuth> auth_;
};

// The peers and one drive of a provider on the fake server, with our file store over it;
// the sign-in holds the refresh token the fake identity service renews.
class CloudDrivePeers : protected CloudPeers {
protected:
    bool startDrivePeers()
    {
        if (!startPeers())
            return false;
        secrets_->values.insert(QStringLiteral("onedrive_refresh_token"), QStringLiteral("refresh-1"));
        secrets_->values.insert(QStringLiteral("gdrive_refresh_token"), QStringLiteral("refresh-1"));
        return true;
    }
    void makeDrive(FakeIdentity::Kind kind, HttpTimeouts timeouts = {})
    {
        makeAuth(kind);
        identity_->renewWith("access-1");
        if (kind == FakeIdentity::Kind::microsoft) {
            graph_ = std::make_unique<FakeGraphDrive>(*server_);
            storage_ = std::make_unique<OneDriveClient>(*auth_, *delay_, server_->url(QString()), timeouts);
        } else {
            google_ = std::make_unique<FakeGoogleDrive>(*server_);
            storage_ = std::make_unique<GoogleDriveClient>(
                *auth_, *delay_, GoogleDriveClient::Addresses{server_->url(QString()), server_->url(QString())}, timeouts);
        }
    }
    FakeDriveBase &drive() { return graph_ ? static_cast<FakeDriveBase &>(*graph_) : *google_; }
    // The file store of another device on the test's drive.
    std::unique_ptr<CloudStorage> otherStorage(FakeIdentity::Kind kind)
    {
        if (kind == FakeIdentity::Kind::microsoft)
            return std::make_unique<OneDriveClient>(*auth_, *delay_, server_->url(QString()));
        return std::make_unique<GoogleDriveClient>(
            *auth_, *delay_, GoogleDriveClient::Addresses{server_->url(QString()), server_->url(QString())});
    }
    // Ends the test's drive; unless the test failed already, checks that the client made
    // no protocol fault.
    void stopDrivePeers()
    {
        if (!QTest::currentTestFailed() && (graph_ || google_))
            QCOMPARE(drive().faults, QStringList());
        storage_.reset();
        graph_.reset();
        google_.reset();
        stopPeers();
    }

    std::unique_ptr<FakeGraphDrive> graph_;
    std::unique_ptr<FakeGoogleDrive> google_;
    std::unique_ptr<CloudStorage> storage_;
};

// Every message of the application's categories, debug lines included, while it lives.
class CapturedLog {
public:
    CapturedLog()
    {
        current() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("peld.*=true"));
        earlier_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            if (current())
                current()->lines.append(message);
        });
    }
    ~CapturedLog()
    {
        qInstallMessageHandler(earlier_);
        QLoggingCategory::setFilterRules(QString());
        current() = nullptr;
    }
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    QStringList lines;
    QString text() const { return lines.join(QLatin1Char('\n')); }

private:
    static CapturedLog *&current()
    {
        static CapturedLog *log = nullptr;
        return log;
    }
    QtMessageHandler earlier_ = nullptr;
};

} // namespace peld::test
