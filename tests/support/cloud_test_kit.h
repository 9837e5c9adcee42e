#pragma once

#include "support/await.h"
#include "support/fake_cloud_peers.h"
#include "sync/cloud_errors.h"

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
