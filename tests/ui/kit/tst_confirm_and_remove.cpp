// The delete question every record screen and the vehicle page ask through: only
// "Delete" removes, a failed removal becomes a notice, and nothing happens to a widget
// that closed while it was asking.

#include "core/errors.h"
#include "core/task_future.h"
#include "support/open_dialog.h"
#include "support/record_screen_fixture.h"
#include "support/shown_notice.h"
#include "ui/kit/confirm_and_remove.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace peld;
using namespace peld::test;

class TestConfirmAndRemove : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void removesOnlyOnDelete_data();
    void removesOnlyOnDelete();
};

void TestConfirmAndRemove::removesOnlyOnDelete_data()
{
    QTest::addColumn<QString>("answer"); // the button pressed; empty: the widget closes instead
    QTest::addColumn<QString>("failure"); // what the removal throws; empty: it succeeds
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("notice");

    QTest::newRow("cancel") << "cancel" << QString() << false << false << QString();
    QTest::newRow("delete") << "accept" << QString() << true << true << QString();
    QTest::newRow("failed delete") << "accept" << "The disk is full." << true << false
                                   << "Could not delete: The disk is full.";
    QTest::newRow("closed while asking") << QString() << QString() << false << false << QString();
}

void TestConfirmAndRemove::removesOnlyOnDelete()
{
    QFETCH(QString, answer);
    QFETCH(QString, failure);
    QFETCH(bool, removed);
    QFETCH(bool, result);
    QFETCH(QString, notice);

    RecordScreenFixture f;
    QPointer<QWidget> from = f.open(new QWidget);
    int removals = 0;
    QFuture<bool> done = toFuture(confirmAndRemove(from, QStringLiteral("Delete this record?"), [&removals, failure] {
        ++removals;
        if (failure.isEmpty())
            return QtFuture::makeReadyFuture();
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(UserError(failure)));
    }));

    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("message"))->text(), QStringLiteral("Delete this record?"));
    if (answer.isEmpty())
        delete from.data();
    else
        QTest::mouseClick(dialog->findChild<QPushButton *>(answer), Qt::LeftButton);

    QTRY_VERIFY(done.isFinished());
    QCOMPARE(done.result(), result);
    QCOMPARE(removals, removed ? 1 : 0);
    QCOMPARE(noticeText(&f.window), notice);
}

QTEST_MAIN(TestConfirmAndRemove)
#include "tst_confirm_and_remove.moc"
