#include "sync/auto_sync.h"

#include "core/errors.h"
#include "frame/preferences/sync_preferences.h"
#include "support/await.h"
#include "support/fake_cloud_drive.h"
#include "support/fake_network_connection.h"
#include "support/fixed_clock.h"
#include "sync/cloud_errors.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTest>

using namespace peld;
using namespace peld::test;

Q_DECLARE_METATYPE(std::optional<QList<peld::ConnectionKind>>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

using Kinds = std::optional<QList<ConnectionKind>>;

constexpr qint64 minute = 60 * 1000;

// A merge result with `changes` records added.
CloudSyncResult changed(int changes)
{
    CloudSyncResult result;
    result.summary = SyncSummary{};
    result.summary->tables.append(TableSummary{QStringLiteral("Vehicles"), changes, 0, 0, 0});
    return result;
}

// How a fake drive fails its run.
std::function<void()> failingWith(const QString &kind)
{
    if (kind == "expired")
        return [] { throw CloudAuthError(QStringLiteral("Your Google Drive sign-in has expired. Please sign in again."), true); };
    if (kind == "merge")
        return [] { throw SyncError(QStringLiteral("That sync file is damaged (vehicles).")); };
    if (kind == "cloud")
        return [] { throw CloudError(QStringLiteral("A sync is already running.")); };
    if (kind == "other")
        return [] { throw std::runtime_error("disk full"); };
    return {};
}

} // namespace

class TestAutoSync : public QObject {
    Q_OBJECT

    SyncPreferences preferences_;
    FakeNetworkConnection network_;
    FixedClock clock_;
    QStringList log_;
    std::unique_ptr<FakeCloudDrive> oneDrive_, googleDrive_;
    std::unique_ptr<AutoSync> autoSync_;

    // The status without its time.
    QString shownOutcome() const
    {
        const std::optional<QString> status = autoSync_->statusText();
        return status ? status->section(QStringLiteral(" - "), 1) : QStringLiteral("(none)");
    }
    int runs() const { return oneDrive_->runs + googleDrive_->runs; }

private slots:
    void init()
    {
        preferences_.setAuto(true);
        preferences_.setWifiOnly(true);
        network_.kinds = QList<ConnectionKind>{ConnectionKind::wifi};
        network_.asked = 0;
        log_.clear();
        oneDrive_ = std::make_unique<FakeCloudDrive>("OneDrive", true);
        googleDrive_ = std::make_unique<FakeCloudDrive>("Google Drive", true);
        oneDrive_->log = googleDrive_->log = &log_;
        autoSync_ = std::make_unique<AutoSync>(
            AutoSync::Parts{{oneDrive_.get(), googleDrive_.get()}, preferences_, network_, clock_});
    }

    void switchedOffDoesNothing()
    {
        preferences_.setAuto(false);
        QSignalSpy changes(autoSync_.get(), &AutoSync::changed);
        await(autoSync_->attempt());
        QCOMPARE(autoSync_->statusText(), std::nullopt);
        QCOMPARE(network_.asked, 0);
        QCOMPARE(log_, QStringList());
        QCOMPARE(changes.count(), 0);
    }

    void due_data()
    {
        QTest::addColumn<std::optional<qint64>>("last");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("due");
        QTest::newRow("never") << std::optional<qint64>() << qint64(0) << true;
        QTest::newRow("9 minutes") << std::optional<qint64>(1000) << 1000 + 9 * minute << false;
        QTest::newRow("a millisecond short") << std::optional<qint64>(1000) << 1000 + 10 * minute - 1 << false;
        QTest::newRow("10 minutes") << std::optional<qint64>(1000) << 1000 + 10 * minute << true;
        QTest::newRow("an hour") << std::optional<qint64>(1000) << 1000 + 60 * minute << true;
    }
    void due()
    {
        QFETCH(std::optional<qint64>, last);
        QFETCH(qint64, now);
        QFETCH(bool, due);
        QCOMPARE(AutoSync::autoSyncDue(last, now), due);
    }

    void atMostOnceInTenMinutes()
    {
        // Unlocks at 12:00, 12:09 and 12:10.
        await(autoSync_->attempt());
        QCOMPARE(runs(), 2);
        const std::optional<QString> first = autoSync_->statusText();
        clock_.advanceMs(9 * minute);
        await(autoSync_->attempt());
        QCOMPARE(runs(), 2);
        QCOMPARE(autoSync_->statusText(), first);
        clock_.advanceMs(minute);
        await(autoSync_->attempt());
        QCOMPARE(runs(), 4);
    }

    void connection_data()
    {
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<bool>("wifiOnly");
        QTest::addColumn<QString>("outcome");
        using K = ConnectionKind;
        const QString done = QStringLiteral("done, 0 record changes");
        QTest::newRow("Wi-Fi only, mobile") << Kinds({K::mobile}) << true << "skipped (no Wi-Fi connection)";
        QTest::newRow("any, none") << Kinds({K::none}) << false << "skipped (no connection)";
        QTest::newRow("Wi-Fi only, none") << Kinds({K::none}) << true << "skipped (no Wi-Fi connection)";
        QTest::newRow("any, empty list") << Kinds(QList<K>()) << false << "skipped (no connection)";
        QTest::newRow("Wi-Fi only, Wi-Fi and mobile") << Kinds({K::wifi, K::mobile}) << true << done;
        QTest::newRow("Wi-Fi only, Ethernet") << Kinds({K::ethernet}) << true << done;
        QTest::newRow("any, Ethernet") << Kinds({K::ethernet}) << false << done;
        QTest::newRow("any, mobile") << Kinds({K::mobile}) << false << done;
        QTest::newRow("Wi-Fi only, VPN") << Kinds({K::other}) << true << done;
        QTest::newRow("Wi-Fi only, cannot tell") << Kinds() << true << done + " (connection type unknown)";
        QTest::newRow("any, cannot tell") << Kinds() << false << done + " (connection type unknown)";
    }
    void connection()
    {
        QFETCH(Kinds, kinds);
        QFETCH(bool, wifiOnly);
        QFETCH(QString, outcome);
        preferences_.setWifiOnly(wifiOnly);
        network_.kinds = kinds;
        await(autoSync_->attempt());
        QCOMPARE(shownOutcome(), outcome);
        const bool skipped = outcome.startsWith("skipped");
        QCOMPARE(runs(), skipped ? 0 : 2);

        // A skip does not count as an attempt: the next unlock tries again.
        network_.kinds = QList<ConnectionKind>{ConnectionKind::wifi};
        await(autoSync_->attempt());
        QCOMPARE(runs(), 2);
        QCOMPARE(shownOutcome().startsWith("done"), true);
    }

    void outcome_data()
    {
        QTest::addColumn<bool>("oneDriveIn");
        QTest::addColumn<int>("oneDriveChanges");
        QTest::addColumn<QString>("oneDriveFails");
        QTest::addColumn<bool>("googleIn");
        QTest::addColumn<int>("googleChanges");
        QTest::addColumn<QString>("googleFails");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("signed in to neither")
            << false << 0 << "" << false << 0 << "" << "nothing to do (not signed in to OneDrive or Google Drive)";
        QTest::newRow("one change") << true << 1 << "" << false << 0 << "" << "done, 1 record change";
        QTest::newRow("no change") << false << 0 << "" << true << 0 << "" << "done, 0 record changes";
        QTest::newRow("both add up") << true << 3 << "" << true << 2 << "" << "done, 5 record changes";
        QTest::newRow("Google Drive's sign-in refused")
            << true << 3 << "" << true << 0 << "expired"
            << "failed (Google Drive: Your Google Drive sign-in has expired. Please sign in again.)";
        QTest::newRow("OneDrive fails, Google Drive goes on")
            << true << 0 << "merge" << true << 4 << "" << "failed (OneDrive: That sync file is damaged (vehicles).)";
        QTest::newRow("both fail: the second is shown")
            << true << 0 << "cloud" << true << 0 << "other" << "failed (Google Drive: disk full)";
    }
    void outcome()
    {
        QFETCH(bool, oneDriveIn);
        QFETCH(int, oneDriveChanges);
        QFETCH(QString, oneDriveFails);
        QFETCH(bool, googleIn);
        QFETCH(int, googleChanges);
        QFETCH(QString, googleFails);
        QFETCH(QString, outcome);
        oneDrive_->signedIn = oneDriveIn;
        oneDrive_->runResult = changed(oneDriveChanges);
        oneDrive_->runFailure = failingWith(oneDriveFails);
        googleDrive_->signedIn = googleIn;
        googleDrive_->runResult = changed(googleChanges);
        googleDrive_->runFailure = failingWith(googleFails);

        await(autoSync_->attempt());
        QCOMPARE(shownOutcome(), outcome);
        // OneDrive first; a drive that is not signed in is not run.
        QStringList expected{"OneDrive.isSignedIn"};
        if (oneDriveIn)
            expected << "OneDrive.run";
        expected << "Google Drive.isSignedIn";
        if (googleIn)
            expected << "Google Drive.run";
        QCOMPARE(log_, expected);

        // The ten minutes count from this attempt, whatever it came to.
        log_.clear();
        clock_.advanceMs(5 * minute);
        await(autoSync_->attempt());
        QCOMPARE(log_, QStringList());
    }

    void aSignInQuestionThatFailsIsThatDrivesFailure()
    {
        oneDrive_->failSignInQuestion = true;
        await(autoSync_->attempt());
        QCOMPARE(shownOutcome(), QStringLiteral("failed (OneDrive: The secret store did not answer.)"));
        QCOMPARE(googleDrive_->runs, 1);
    }

    void statusLineCarriesTheLocalTime()
    {
        clock_.set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 40), Qt::LocalTime));
        oneDrive_->runResult = changed(1);
        googleDrive_->signedIn = false;
        QSignalSpy changes(autoSync_.get(), &AutoSync::changed);
        await(autoSync_->attempt());
        QCOMPARE(autoSync_->statusText(), std::optional<QString>("5/3/2026 09:07 - done, 1 record change"));
        QCOMPARE(changes.count(), 1);
    }

    void twoQuickUnlocksStartOneAttempt()
    {
        QPromise<void> release;
        release.start();
        oneDrive_->runGate = release.future();
        autoSync_->runOnUnlock();
        autoSync_->runOnUnlock();
        QCOMPARE(oneDrive_->runs, 1);
        QCOMPARE(autoSync_->statusText(), std::nullopt);
        release.finish();
        QTRY_VERIFY_WITH_TIMEOUT(autoSync_->statusText().has_value(), kWaitMs);
        QCOMPARE(oneDrive_->runs, 1);
        QCOMPARE(googleDrive_->runs, 1);
        QCOMPARE(shownOutcome(), QStringLiteral("done, 0 record changes"));
    }

    void resetForgetsTheAttempt()
    {
        await(autoSync_->attempt());
        QVERIFY(autoSync_->statusText());
        QSignalSpy changes(autoSync_.get(), &AutoSync::changed);
        autoSync_->resetInMemory();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(autoSync_->statusText(), std::nullopt);
        // The next unlock tries at once.
        await(autoSync_->attempt());
        QCOMPARE(runs(), 4);
    }

    void anAttemptUnderWayAtAResetReportsNothing()
    {
        QPromise<void> release;
        release.start();
        googleDrive_->runGate = release.future();
        QCoro::Task<void> pending = autoSync_->attempt();
        autoSync_->resetInMemory();
        release.finish();
        await(std::move(pending));
        QCOMPARE(googleDrive_->runs, 1);
        QCOMPARE(autoSync_->statusText(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAutoSync)
#include "tst_auto_sync.moc"
