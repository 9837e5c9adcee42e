#include "support/await.h"
#include "support/open_dialog.h"
#include "ui/settings/update_offer_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace peld;
using peld::test::await;
using peld::test::openDialog;

class TestUpdateOfferDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<UpdateChoice>("choice");
        QTest::newRow("yes") << "yes" << UpdateChoice::yes;
        QTest::newRow("no") << "no" << UpdateChoice::no;
        QTest::newRow("escape") << "escape" << UpdateChoice::no;
        QTest::newRow("closed") << "close" << UpdateChoice::no;
    }

    void answers()
    {
        QFETCH(QString, how);
        QFETCH(UpdateChoice, choice);
        QWidget parent;
        parent.show();
        QFuture<UpdateChoice> answer =
            showUpdateDialog(&parent, {QStringLiteral("0.47.0"), QStringLiteral("ms-windows-store://pdp/?id=1")});
        QDialog *dialog = openDialog("confirmDialog");
        QVERIFY(dialog);
        QVERIFY(!dialog->isHidden() && dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Update available"));
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("A newer version of PELD is available for you to install (0.47.0; "
                                              "you have 0.46.0).\n\nDo you wish to update your app?")));
        auto *no = dialog->findChild<QPushButton *>(QStringLiteral("cancel"));
        auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("accept"));
        QCOMPARE(no->text(), QStringLiteral("No"));
        QCOMPARE(yes->text(), QStringLiteral("Yes"));
        QCOMPARE(yes->property("variant").toString(), QStringLiteral("filled"));
        QVERIFY(!answer.isFinished());

        if (how == QLatin1String("yes"))
            QTest::mouseClick(yes, Qt::LeftButton);
        else if (how == QLatin1String("no"))
            QTest::mouseClick(no, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QCOMPARE(await(answer), choice);
    }
};

QTEST_MAIN(TestUpdateOfferDialog)
#include "tst_update_offer_dialog.moc"
