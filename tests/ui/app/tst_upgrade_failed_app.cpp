#include "core/app_paths.h"
#include "core/clock.h"
#include "store/db_safety.h"
#include "support/await.h"
#include "support/test_files.h"
#include "ui/common/app_bar.h"
#include "ui/common/theme.h"
#include "ui/app/upgrade_failed_app.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace peld;
using peld::test::readFile;
using peld::test::writeFile;

namespace {

QStringList shownTexts(const QWidget &window)
{
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->isVisible())
            texts << label->text();
    }
    return texts;
}

} // namespace

class TestUpgradeFailedApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void withoutSafetyCopy();
    void restoresTheSafetyCopy();
    void restoreFailureIsShownAsTheOutcome();
    void offersAnEarlierCopyForADamagedFile();
    void buttonIsDisabledWhileRestoring();
    void ownThemeComesFromTheSeed();

private:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<DbSafety> safety;
    UpgradeFailedApp::RestoreAction restoreAction()
    {
        return [this](const QString &copy) { return safety->restore(copy); };
    }
    QString live() const { return QDir(AppPaths::under(home->path()).documents()).filePath("tessaly.sqlite"); }
    QString backup() const
    {
        return QDir(home->path()).filePath("documents/PELD/backups/before-upgrade-v3-to-v15-20260101-000000.sqlite");
    }
};

void TestUpgradeFailedApp::init()
{
    home = std::make_unique<QTemporaryDir>();
    safety = std::make_unique<DbSafety>(AppPaths::under(home->path()));
}

void TestUpgradeFailedApp::withoutSafetyCopy()
{
    UpgradeFailedApp app(QStringLiteral("SqliteException: file is not a database"), std::nullopt,
                         restoreAction());
    app.resize(800, 600);
    app.show();
    QCOMPARE(app.windowTitle(), QStringLiteral("PELD"));
    QCOMPARE(app.findChild<AppBar *>()->title(), QStringLiteral("PELD could not open its data"));
    const QStringList texts = shownTexts(app);
    QVERIFY(texts.contains(
        "Something went wrong while opening or upgrading the database. Nothing has been deleted."));
    QVERIFY(texts.contains("SqliteException: file is not a database"));
    QVERIFY(texts.contains("No safety copy was made this time (none was needed, or it could not be made). If you use "
                           "OneDrive or Google Drive sync, signing in and syncing will bring your data back."));
    QVERIFY(!app.restoreButton());
    QVERIFY(app.findChildren<QPushButton *>().isEmpty());
    auto *error = app.findChild<QLabel *>("error");
    QVERIFY(error->textInteractionFlags() & Qt::TextSelectableByMouse);
}

void TestUpgradeFailedApp::restoresTheSafetyCopy()
{
    peld::test::writeDatabaseFile(backup(), 9, QStringLiteral("the older version's file"));
    peld::test::writeDatabaseFile(live(), 15, QStringLiteral("half upgraded"));
    const QByteArray backupBytes = readFile(backup());
    UpgradeFailedApp app(QStringLiteral("upgrade to 9 failed"), backup(), restoreAction());
    app.show();
    const QStringList texts = shownTexts(app);
    QVERIFY(texts.contains("Just before upgrading, PELD made a safety copy of your data as it was:"));
    QVERIFY(texts.contains(backup()));
    QVERIFY(!texts.contains(QStringLiteral("No safety copy was made this time (none was needed, or it could not be "
                                           "made). If you use OneDrive or Google Drive sync, signing in and syncing "
                                           "will bring your data back.")));
    QCOMPARE(app.restoreButton()->text(), QStringLiteral("Put the safety copy back"));
    QVERIFY(app.message().isEmpty());

    const QString success = QStringLiteral("The safety copy has been put back. Close PELD completely and open it again.");
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseClick(app.restoreButton(), Qt::LeftButton);
        QTRY_VERIFY(!app.isBusy());
        QCOMPARE(app.message(), success);
        QVERIFY(app.findChild<QLabel *>("message")->isVisible());
        QVERIFY(app.restoreButton()->isEnabled());
        QCOMPARE(peld::test::markerOf(live()), std::optional<QString>("the older version's file"));
        QCOMPARE(readFile(backup()), backupBytes);
    }
}

void TestUpgradeFailedApp::restoreFailureIsShownAsTheOutcome()
{
    writeFile(backup(), "copy");
    UpgradeFailedApp app(QStringLiteral("error"), backup(), restoreAction());
    app.show();
    QTest::mouseClick(app.restoreButton(), Qt::LeftButton);
    QTRY_VERIFY(!app.message().isEmpty());
    QCOMPARE(app.message(),
             QStringLiteral("Could not restore the safety copy: The live database file could not be located."));
    QVERIFY(app.restoreButton()->isEnabled());
    QCOMPARE(readFile(backup()), QByteArray("copy"));
}

void TestUpgradeFailedApp::offersAnEarlierCopyForADamagedFile()
{
    peld::test::writeDatabaseFile(backup(), 14, QStringLiteral("as it was on 1 January"));
    peld::test::writeDatabaseFile(live(), 15, QStringLiteral("damaged"));
    const QByteArray damaged = readFile(live());
    UpgradeFailedApp app(
        QStringLiteral("database disk image is malformed"), backup(),
        [this](const QString &copy) { return safety->restoreKeepingDamaged(copy, SystemClock::instance()); },
        QDate(2026, 1, 1));
    app.show();
    const QStringList texts = shownTexts(app);
    QVERIFY(texts.contains("PELD has an earlier safety copy of your data, made on 1 Jan 2026. Putting it back loses what "
                           "was entered after that day; the damaged file is kept beside the copy:"));
    QVERIFY(!texts.contains("Just before upgrading, PELD made a safety copy of your data as it was:"));
    QVERIFY(texts.contains(backup()));
    QVERIFY(app.findChild<QLabel *>("backupPath")->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(app.restoreButton()->text(), QStringLiteral("Put the safety copy back"));

    QTest::mouseClick(app.restoreButton(), Qt::LeftButton);
    QTRY_VERIFY(!app.message().isEmpty());
    QCOMPARE(app.message(), QStringLiteral("The safety copy has been put back. Close PELD completely and open it again."));
    QCOMPARE(peld::test::markerOf(live()), std::optional<QString>("as it was on 1 January"));
    const QStringList kept = QFileInfo(backup()).absoluteDir().entryList({QStringLiteral("damaged-*.sqlite")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readFile(QFileInfo(backup()).absoluteDir().filePath(kept.first())), damaged);
}

void TestUpgradeFailedApp::buttonIsDisabledWhileRestoring()
{
    int calls = 0;
    auto promise = std::make_shared<QPromise<void>>();
    UpgradeFailedApp app(QStringLiteral("error"), QStringLiteral("/somewhere/copy.sqlite"),
                         [&](const QString &) {
                             ++calls;
                             promise->start();
                             return promise->future();
                         });
    app.show();
    QTest::mouseClick(app.restoreButton(), Qt::LeftButton);
    QVERIFY(app.isBusy());
    QVERIFY(!app.restoreButton()->isEnabled());
    QTest::mouseClick(app.restoreButton(), Qt::LeftButton);
    QCOMPARE(calls, 1);
    promise->finish();
    QTRY_VERIFY(!app.isBusy());
    QVERIFY(app.restoreButton()->isEnabled());
    QVERIFY(app.message().startsWith("The safety copy has been put back."));
}

void TestUpgradeFailedApp::ownThemeComesFromTheSeed()
{
    UpgradeFailedApp::applyOwnTheme();
    const Theme &theme = Theme::current();
    QVERIFY(!theme.dark);
    QCOMPARE(theme.primary.hslHue(), QColor::fromRgba(0xFF009688).hslHue());
    QVERIFY(theme.primary != buildAppTheme().primary);
    applyTheme(buildAppTheme());
}

QTEST_MAIN(TestUpgradeFailedApp)
#include "tst_upgrade_failed_app.moc"
