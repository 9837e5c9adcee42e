#include "frame/about/feedback_ticket.h"
#include "support/fixed_clock.h"
#include "ui/common/setting_dropdown.h"
#include "ui/settings/feedback_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace peld;

namespace {

// The decoded body of a mailto link.
QString mailBody(const QUrl &link)
{
    const QByteArray encoded = link.toEncoded();
    return QUrl::fromPercentEncoding(encoded.mid(encoded.indexOf("&body=") + 6));
}

} // namespace

class TestFeedbackScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void missingTypeStopsBothButtons_data();
    void missingTypeStopsBothButtons();
    void blankDetailsScrollToTheDetails();
    void replyAddressIsChecked_data();
    void replyAddressIsChecked();
    void choosingATypeUpdatesSubjectAndHint();
    void opensTheMailProgram_data();
    void opensTheMailProgram();
    void tooLongDetailsAreCutAndSaidSo();
    void copiesTheTicket();
    void namesTheRunningSystem();

private:
    void choose(TicketType type);
    void press(const char *which);

    test::FixedClock clock{QDateTime(QDate(2026, 12, 1), QTime(14, 5, 42), Qt::UTC)};
    QList<QUrl> opened;
    bool mailAnswers = true;
    std::unique_ptr<FeedbackScreen> screen;
};

void TestFeedbackScreen::init()
{
    opened.clear();
    mailAnswers = true;
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    screen = std::make_unique<FeedbackScreen>(clock, [this](const QUrl &url) {
        opened.append(url);
        return mailAnswers;
    });
    screen->resize(500, 500);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
}

void TestFeedbackScreen::cleanup() { screen.reset(); }

void TestFeedbackScreen::choose(TicketType type)
{
    QComboBox *combo = screen->typeChoice()->comboBox();
    combo->setFocus();
    // From no choice, Down picks the first entry (feature), a second Down the issue.
    QTest::keyClick(combo, Qt::Key_Down);
    if (type == TicketType::issue)
        QTest::keyClick(combo, Qt::Key_Down);
}

void TestFeedbackScreen::press(const char *which)
{
    QPushButton *button = qstrcmp(which, "open") == 0 ? screen->openButton() : screen->copyButton();
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestFeedbackScreen::missingTypeStopsBothButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("open") << "open";
    QTest::newRow("copy") << "copy";
}

void TestFeedbackScreen::missingTypeStopsBothButtons()
{
    QFETCH(QString, button);
    press(qPrintable(button));
    QVERIFY(screen->typeMessage()->isVisible());
    QCOMPARE(screen->typeMessage()->text(), QStringLiteral("Please choose Feature request or Issue report"));
    QVERIFY(screen->detailsMessage()->isVisible());
    QCOMPARE(screen->detailsMessage()->text(), QStringLiteral("Please describe it"));
    QCOMPARE(screen->scrolledTo(), screen->typeLabel());
    QVERIFY(opened.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    QVERIFY(!screen->statusLabel()->isVisible());

    // Choosing a type clears its message at once; the details message waits for the next check.
    choose(TicketType::feature);
    QVERIFY(!screen->typeMessage()->isVisible());
    QVERIFY(screen->detailsMessage()->isVisible());
}

void TestFeedbackScreen::blankDetailsScrollToTheDetails()
{
    choose(TicketType::issue);
    QTest::keyClicks(screen->detailsField(), QStringLiteral("   "));
    press("open");
    QVERIFY(!screen->typeMessage()->isVisible());
    QCOMPARE(screen->detailsMessage()->text(), QStringLiteral("Please describe it"));
    QCOMPARE(screen->scrolledTo(), screen->detailsField());
    QVERIFY(opened.isEmpty());
}

void TestFeedbackScreen::replyAddressIsChecked_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("replyLine");
    QTest::newRow("spaces only") << "   " << "" << "Reply to: (not given)";
    QTest::newRow("plausible") << " me@example.org " << "" << "Reply to: me@example.org";
    QTest::newRow("no point") << "me@example" << "That does not look like an email address" << "";
}

void TestFeedbackScreen::replyAddressIsChecked()
{
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, replyLine);
    choose(TicketType::feature);
    QTest::keyClicks(screen->detailsField(), QStringLiteral("Dark mode"));
    QTest::keyClicks(screen->emailField(), email);
    press("open");
    QCOMPARE(screen->emailMessage()->isVisible(), !message.isEmpty());
    QCOMPARE(screen->emailMessage()->text(), message);
    if (message.isEmpty()) {
        QCOMPARE(opened.size(), 1);
        QVERIFY(mailBody(opened.first()).split(QStringLiteral("\r\n")).contains(replyLine));
    } else {
        QCOMPARE(screen->scrolledTo(), screen->detailsField());
        QVERIFY(opened.isEmpty());
    }
}

void TestFeedbackScreen::choosingATypeUpdatesSubjectAndHint()
{
    const QString reference = screen->ticket().reference;
    QVERIFY(reference.startsWith(QLatin1String("202612011405-")));
    QCOMPARE(screen->subjectLabel()->text(),
             QStringLiteral("[PELD 0.46.0] %1 - (choose a type) - %2")
                 .arg(describeSystem(SystemFacts::current()).platformName, reference));
    QCOMPARE(screen->detailsField()->placeholderText(), QStringLiteral("What would you like PELD to do?"));
    choose(TicketType::issue);
    QVERIFY(screen->subjectLabel()->text().endsWith(QStringLiteral(" - Issue report - ") + reference));
    QCOMPARE(screen->detailsField()->placeholderText(),
             QStringLiteral("What happened, and what did you expect? Which screen?"));
    QCOMPARE(screen->typeChoice()->shownText(), QStringLiteral("Issue report"));
}

void TestFeedbackScreen::opensTheMailProgram_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("status");
    QTest::newRow("opened") << true
                            << "Your email app should now be open with the message filled in. Press Send there. "
                               "PELD cannot tell whether it was sent, so keep the reference %1.";
    QTest::newRow("no mail program") << false
                                     << "No email app responded. Use \"Copy to clipboard\" and paste the text into "
                                        "an email to peld-support@orvelle.co.uk.";
}

void TestFeedbackScreen::opensTheMailProgram()
{
    QFETCH(bool, answers);
    QFETCH(QString, status);
    mailAnswers = answers;
    choose(TicketType::issue);
    screen->detailsField()->setPlainText(QStringLiteral("\n\n  First line\nsecond line  \n\n"));
    press("open");
    QCOMPARE(opened.size(), 1);
    const QUrl link = opened.first();
    QCOMPARE(link.scheme(), QStringLiteral("mailto"));
    QVERIFY(link.toEncoded().startsWith("mailto:peld-support@orvelle.co.uk?subject=%5BPELD%200.46.0%5D%20"));
    QVERIFY(link.toEncoded().contains("Details%3A%0D%0AFirst%20line%0D%0Asecond%20line"));
    QVERIFY(link.toEncoded().endsWith("second%20line"));
    QVERIFY(screen->statusLabel()->isVisible());
    QCOMPARE(screen->statusLabel()->text(), status.contains(QLatin1String("%1"))
                                                ? status.arg(screen->ticket().reference)
                                                : status);
}

void TestFeedbackScreen::tooLongDetailsAreCutAndSaidSo()
{
    choose(TicketType::issue);
    // Every character is written as three escapes, so 1000 of them cannot fit a link.
    screen->detailsField()->setPlainText(QString(1200, QChar(0x00e9)));
    QCOMPARE(screen->detailsField()->toPlainText().size(), 1000);
    press("open");
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first().toEncoded().size() <= maxMailtoLength);
    QVERIFY(mailBody(opened.first()).contains(QLatin1String("[Cut short to fit the email link.")));
    QCOMPARE(screen->statusLabel()->text(),
             feedbackMailStatus(MailOpenResult::openedShortened, screen->ticket().reference));
    QVERIFY(screen->statusLabel()->text().contains(QLatin1String("cut short")));
}

void TestFeedbackScreen::copiesTheTicket()
{
    choose(TicketType::feature);
    QTest::keyClicks(screen->detailsField(), QStringLiteral("Export to CSV"));
    press("copy");
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY(copied.startsWith(QStringLiteral("To: peld-support@orvelle.co.uk\nSubject: [PELD 0.46.0] ")));
    QVERIFY(copied.contains(QStringLiteral("Reference: ") + screen->ticket().reference + u'\n'));
    QVERIFY(copied.endsWith(QStringLiteral("Details:\nExport to CSV")));
    QCOMPARE(screen->statusLabel()->text(),
             QStringLiteral("Copied. Paste it into an email to peld-support@orvelle.co.uk and send it."));
    QVERIFY(opened.isEmpty());
}

void TestFeedbackScreen::namesTheRunningSystem()
{
    const SystemDescription system = describeSystem(SystemFacts::current());
    QStringList facts;
    for (QLabel *fact : screen->findChildren<QLabel *>(QStringLiteral("fact")))
        facts.append(fact->text());
    QCOMPARE(facts, (QStringList{screen->ticket().reference, QStringLiteral("2026-12-01 14:05 UTC"),
                                 QStringLiteral("0.46.0"), QStringLiteral("v15, sync format 6"), system.deviceText}));
#ifndef Q_OS_WIN
    QVERIFY(!screen->subjectLabel()->text().contains(QLatin1String("Windows")));
#endif
}

QTEST_MAIN(TestFeedbackScreen)
#include "tst_feedback_screen.moc"
