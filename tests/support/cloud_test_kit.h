#pragma once

#include "support/await.h"
#include "support/fake_cloud_peers.h"
#include "support/advancing_delay.h"
#include "support/memory_secret_store.h"
#include "sync/cloud_errors.h"
#include "sync/device_code_auth.h"

#include <memory>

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

// The owner's sentence of the cloud error `task` ends with, or "(no error)".
template <typename T>
QString cloudFailureOf(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const CloudError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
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
