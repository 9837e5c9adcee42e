#include "support/await.h"
#include "support/fake_cloud_drive.h"
#include "sync/erase_service.h"
#include "ui/settings/delete_all_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QTest>

using namespace peld;
using peld::test::await;
using peld::test::FakeCloudDrive;

class TestDeleteAllDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:

    void typedConfirmation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("capitals") << "ERASE" << true;
        QTest::newRow("small letters") << "erase" << true;
        QTest::newRow("spaces around") << "  ERASE " << true;
        QTest::newRow("mixed case") << "Erase" << true;
        QTest::newRow("longer word") << "ERASED" << false;
        QTest::newRow("space inside") << "ERA SE" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void typedConfirmation()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QCOMPARE(EraseService::isConfirmed(typed), enabled);

        QWidget parent;
        parent.show();
        QFuture<std::optional<bool>> answer = DeleteAllDialog::ask(&parent, {});
        auto *dialog = parent.findChild<DeleteAllDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete all data?"));
        QVERIFY(!dialog->deleteButton()->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), dialog->confirmationField());
        QTest::keyClicks(dialog->confirmationField(), typed);
        QCOMPARE(dialog->deleteButton()->isEnabled(), enabled);
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        if (enabled) {
            // Without a cloud sign-in there is no tick, so the answer is false.
            QVERIFY(!dialog->cloudTick()->isVisible());
            QCOMPARE(await(answer), std::optional<bool>(false));
        } else {
            QVERIFY(dialog->isVisible());
            QVERIFY(!answer.isFinished());
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            QCOMPARE(await(answer), std::nullopt);
        }
    }

    void aClickOutsideClosesItWithoutAnAnswer()
    {
        QWidget parent;
        parent.resize(900, 800);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QFuture<std::optional<bool>> answer = DeleteAllDialog::ask(&parent, {});
        QPointer<DeleteAllDialog> dialog = parent.findChild<DeleteAllDialog *>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::keyClicks(dialog->confirmationField(), QStringLiteral("ERASE"));
        // A click inside leaves it open.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(dialog && dialog->isVisible());
        const QPoint outside = dialog->geometry().bottomRight() + QPoint(20, 20);
        QVERIFY(parent.geometry().contains(outside));
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->mapFromGlobal(outside));
        QCOMPARE(await(answer), std::nullopt);
        QTRY_VERIFY(!dialog);
    }

    void signedInDrivesOfferTheTick_data()
    {
        QTest::addColumn<bool>("oneDrive");
        QTest::addColumn<bool>("oneDriveFails");
        QTest::addColumn<bool>("google");
        QTest::addColumn<QString>("tick");
        QTest::newRow("both") << true << false << true << "Also delete my OneDrive and Google Drive copy";
        QTest::newRow("OneDrive only") << true << false << false << "Also delete my OneDrive copy";
        QTest::newRow("failing question skips that drive") << true << true << true << "Also delete my Google Drive copy";
        QTest::newRow("neither") << false << false << false << "";
    }
    void signedInDrivesOfferTheTick()
    {
        QFETCH(bool, oneDrive);
        QFETCH(bool, oneDriveFails);
        QFETCH(bool, google);
        QFETCH(QString, tick);
        FakeCloudDrive one(QStringLiteral("OneDrive"), oneDrive);
        one.failSignInQuestion = oneDriveFails;
        FakeCloudDrive two(QStringLiteral("Google Drive"), google);

        QWidget parent;
        parent.show();
        QFuture<std::optional<bool>> answer = DeleteAllDialog::ask(&parent, {&one, &two});
        auto *dialog = parent.findChild<DeleteAllDialog *>();
        await(dialog->signedInKnown());
        QCOMPARE(dialog->cloudTick()->isVisible(), !tick.isEmpty());
        QCOMPARE(dialog->cloudTickText()->isVisible(), !tick.isEmpty());
        // The option below is mentioned only while it is there.
        const QString undone = QStringLiteral("It cannot be undone and nothing can be restored from this device "
                                              "afterwards, including from a sync file or backup made on it. ");
        const QString consequences =
            undone + (tick.isEmpty() ? QStringLiteral("Your copy in OneDrive or Google Drive is NOT deleted: you can "
                                                      "bring that back by signing in and syncing again, but anything "
                                                      "that was never synced is lost for good.")
                                     : QStringLiteral("Unless you tick the option below, your copy in OneDrive or "
                                                      "Google Drive is NOT deleted: you can bring that back by "
                                                      "signing in and syncing again, but anything that was never "
                                                      "synced is lost for good."));
        QCOMPARE(dialog->consequencesText()->text(), consequences);
        QVERIFY(dialog->consequencesText()->isVisible());
        if (tick.isEmpty()) {
            QCOMPARE(dialog->signedIn(), std::optional<QStringList>(QStringList{}));
            // No empty band where the tick would be: the dialog is as high as its words.
            auto *scroll = dialog->findChild<QScrollArea *>();
            QVERIFY(scroll);
            QTRY_VERIFY(dialog->height() < 520);
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
            QVERIFY(scroll->viewport()->height() - scroll->widget()->height() < 8);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QCOMPARE(await(answer), std::nullopt);
            return;
        }
        QCOMPARE(dialog->cloudTick()->text(), tick);
        QTest::mouseClick(dialog->cloudTick(), Qt::LeftButton, {}, QPoint(8, dialog->cloudTick()->height() / 2));
        QVERIFY(dialog->deleteCloud());
        QTest::keyClicks(dialog->confirmationField(), QStringLiteral("erase"));
        QTest::keyClick(dialog->confirmationField(), Qt::Key_Return);
        QCOMPARE(await(answer), std::optional<bool>(true));
        QCOMPARE(one.deletions + two.deletions, 0); // the dialog only asks
    }
};

QTEST_MAIN(TestDeleteAllDialog)
#include "tst_delete_all_dialog.moc"
