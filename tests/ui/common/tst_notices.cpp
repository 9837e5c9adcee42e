/*
 * Checks how notices appear on a window: where they sit, how long they stay, how failures and
 * topic-tagged infos queue behind one another, and whether they stay readable in light and dark
 * themes. The helpers drive a NoticeHost from short scripted steps and read back each shown text
 * by firing the host timer's timeout directly instead of waiting it out. Each case builds its own
 * window. The host and the notice are both reached through that window. The theme is reset after
 * every case, since some cases switch it for the whole application.
 */
#include "support/shown_notice.h"
#include "ui/common/notice.h"
#include "ui/common/notice_host.h"
#include "ui/common/theme.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace peld;
using peld::test::noticeText;
using peld::test::unreadableNotice;

namespace {

// Ends the notice shown as its time running out would.
void timeRunsOut(NoticeHost *host) { QVERIFY(QMetaObject::invokeMethod(host->timer(), "timeout")); }

// Runs the steps on `host`: "failure:<text>", "info:<topic>:<text>", "withdraw:<topic>".
void run(NoticeHost *host, const QStringList &steps)
{
    // The first colon-separated field picks the action, and anything other than failure or info
    // counts as a withdraw. section(n) with no end keeps the rest of the string, so a text like
    // "Could not save: The disk is full." stays whole. For "info:copied:Copied A" the topic is
    // "copied" and the text is "Copied A".
    for (const QString &step : steps) {
        const QString what = step.section(u':', 0, 0);
        if (what == QLatin1String("failure"))
            host->post(step.section(u':', 1), NoticeKind::failure);
        else if (what == QLatin1String("info"))
            host->post(step.section(u':', 2), NoticeKind::info, step.section(u':', 1, 1));
        else
            host->withdraw(step.section(u':', 1));
    }
}

// The texts shown from now on, each until its time runs out.
QStringList shownInTurn(NoticeHost *host)
{
    QStringList shown;
    // The cap of 20 ends the loop if a notice never clears, so the comparison fails instead of the
    // test hanging.
    while (!host->current().isEmpty() && shown.size() < 20) {
        shown << host->current();
        timeRunsOut(host);
    }
    return shown;
}

// Long enough to need more than 6000 ms and to wrap at the narrower widths.
const QString longText = QStringLiteral(
    "Your settings file could not be read, so PELD set it aside as settings.json.damaged-20260314-120000 "
    "and started with the usual settings. Nothing else was changed.");

} // namespace

class TestNotices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(buildAppTheme()); }
    // Resetting here undoes the dark theme that readableInBothModes applies application-wide, so
    // later cases start from light.
    void cleanup() { applyTheme(buildAppTheme()); }

    void sitsAtTheBottomAsPlainText();
    void failuresAreShownTheirFullTime_data();
    void failuresAreShownTheirFullTime();
    void aLaterNoticeDoesNotShortenAFailure();
    void threeCopiesShowOneNotice();
    void longerTextsStayLonger();
    void readableInBothModes_data();
    void readableInBothModes();
    void staysAboveAScreenShownAfterIt();
};

void TestNotices::sitsAtTheBottomAsPlainText()
{
    QWidget window;
    window.resize(500, 400);
    auto *inner = new QLabel(QStringLiteral("content"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The notice is posted through an inner label yet must end up a child of the top window.
    // Markup in the text must appear literally.
    showNotice(inner, QStringLiteral("Saved <b>x</b>"));
    Notice *notice = Notice::of(&window);
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->parentWidget(), &window);
    QCOMPARE(notice->textFormat(), Qt::PlainText);
    QCOMPARE(notice->text(), QStringLiteral("Saved <b>x</b>"));
    // The notice's bottom edge must lie within 40 px of the window's bottom.
    QVERIFY(notice->geometry().bottom() > window.height() - 40);
    QVERIFY(NoticeHost::of(&window)->timer()->isActive());
    QCOMPARE(NoticeHost::of(&window)->timer()->interval(), 4000);

    // After the resize the notice still tracks the bottom edge. It is reused, not duplicated.
    window.resize(700, 500); // follows the window
    QVERIFY(notice->geometry().bottom() > 500 - 40);
    QCOMPARE(window.findChildren<Notice *>().size(), 1);

    timeRunsOut(NoticeHost::of(&window));
    QVERIFY(!notice->isVisible());
}

void TestNotices::failuresAreShownTheirFullTime_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");
    const QString failed = QStringLiteral("Could not save: The disk is full.");
    const QString copied = QStringLiteral("Copied 01234 567890");
    QTest::newRow("a copy after a failure waits")
        << QStringList{"failure:" + failed, "info:copied:" + copied} << QStringList{failed, copied};
    QTest::newRow("a failure after an info waits its turn")
        << QStringList{"info:copied:" + copied, "failure:" + failed} << QStringList{copied, failed};
    // A withdraw removes only the topic's own info. Whether that info waits behind a failure or is
    // shown ahead of one, only the failure is left.
    QTest::newRow("withdrawing a topic leaves the failure")
        << QStringList{"failure:" + failed, "info:updateCheck:Checking for updates...", "withdraw:updateCheck"}
        << QStringList{failed};
    QTest::newRow("a withdrawn progress notice gives way at once")
        << QStringList{"info:updateCheck:Checking for updates...", "failure:" + failed, "withdraw:updateCheck"}
        << QStringList{failed};
    // A newer info of the same topic replaces the waiting one rather than queueing a second.
    QTest::newRow("a waiting info gives way to a newer one of its topic")
        << QStringList{"failure:" + failed, "info:copied:Copied A", "info:copied:Copied B"}
        << QStringList{failed, "Copied B"};
    QTest::newRow("two failures both show, in order")
        << QStringList{"failure:" + failed, "info:copied:" + copied, "failure:Could not delete: busy"}
        << QStringList{failed, copied, "Could not delete: busy"};
    // A repeated identical failure is dropped.
    QTest::newRow("the same failure twice shows once")
        << QStringList{"failure:" + failed, "failure:" + failed} << QStringList{failed};
    QTest::newRow("infos of other topics wait their turn")
        << QStringList{"info:photos:Added 1 photo", "info:documents:No documents added"}
        << QStringList{"Added 1 photo", "No documents added"};
}

void TestNotices::failuresAreShownTheirFullTime()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QWidget window;
    window.resize(600, 400);
    window.show();
    NoticeHost *host = NoticeHost::of(&window);
    run(host, steps);
    // Every text in the script must appear exactly once, in the listed order. After the last one
    // the notice must be hidden.
    QCOMPARE(shownInTurn(host), shown);
    QVERIFY(!Notice::of(&window)->isVisible());
}

void TestNotices::aLaterNoticeDoesNotShortenAFailure()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    NoticeHost *host = NoticeHost::of(&window);
    const QString failed = QStringLiteral("Could not save: The disk is full.");
    showNotice(&window, failed, NoticeKind::failure);
    QCOMPARE(host->currentKind(), NoticeKind::failure);
    // The 50 ms wait lets the timer run down a little, so a restart would show up as a larger
    // remaining time.
    QTest::qWait(50);
    const int left = host->timer()->remainingTime();
    showNotice(&window, QStringLiteral("Copied 01234"), NoticeKind::info, copiedNoticeTopic());
    showNotice(&window, failed, NoticeKind::failure);
    withdrawNotices(&window, failed);
    QCOMPARE(noticeText(&window), failed);
    QCOMPARE(host->timer()->interval(), NoticeHost::durationFor(failed));
    // Remaining time must not grow, which would mean a restart. It must also not drop by a second
    // or more, which would mean the failure was cut short.
    QVERIFY(host->timer()->remainingTime() <= left); // not started again, not cut short
    QVERIFY(host->timer()->remainingTime() > left - 1000);
    // Only the copy info waits. The repeated failure adds nothing, and the withdraw leaves the
    // shown failure in place.
    QCOMPARE(host->waiting(), 1);
}

void TestNotices::threeCopiesShowOneNotice()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    NoticeHost *host = NoticeHost::of(&window);
    for (const char *code : {"ABCD-1234", "ABCD-1234", "WXYZ-9876"})
        showNotice(&window, QStringLiteral("Copied %1").arg(QLatin1String(code)), NoticeKind::info,
                   copiedNoticeTopic());
    QCOMPARE(noticeText(&window), QStringLiteral("Copied WXYZ-9876"));
    QCOMPARE(host->waiting(), 0);
    // Above 3500 of the 4000 ms shows that the timer restarted for the newest copy.
    QCOMPARE(host->timer()->remainingTime() > 3500, true); // the newest has its own time
    QCOMPARE(shownInTurn(host), QStringList{QStringLiteral("Copied WXYZ-9876")});
}

void TestNotices::longerTextsStayLonger()
{
    // A short text gets the 4000 ms floor. Five copies of the long text reach the 10000 ms
    // ceiling.
    QCOMPARE(NoticeHost::durationFor(QStringLiteral("Copied")), 4000);
    QVERIFY(NoticeHost::durationFor(longText) > 6000);
    QCOMPARE(NoticeHost::durationFor(longText.repeated(5)), 10000);
}

void TestNotices::readableInBothModes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    // Twelve rows: two modes by three widths by two texts. Rows are labelled long when the text
    // exceeds 10 characters.
    for (const bool dark : {false, true})
        for (const int width : {600, 1400, 360})
            for (const QString &text : {QStringLiteral("Copied"), longText})
                QTest::addRow("%s, %d wide, %s", dark ? "dark" : "light", width, text.size() > 10 ? "long" : "short")
                    << dark << width << text;
}

void TestNotices::readableInBothModes()
{
    QFETCH(bool, dark);
    QFETCH(int, width);
    QFETCH(QString, text);
    applyTheme(dark ? buildDarkTheme() : buildAppTheme());
    QWidget window;
    window.resize(width, 700);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A screen")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    showNotice(&window, text, NoticeKind::failure);
    // An empty result means the helper found nothing unreadable.
    QCOMPARE(unreadableNotice(&window), QString());
    Notice *notice = Notice::of(&window);
    // The notice stays within 640 px even in the 1400 px window.
    QVERIFY(notice->width() <= 640);
    // At least one full line of text fits inside the notice.
    QVERIFY(notice->contentsRect().height() >= notice->fontMetrics().height());

    // The other mode reaches a notice already on screen.
    applyTheme(dark ? buildAppTheme() : buildDarkTheme());
    QCOMPARE(unreadableNotice(&window), QString());
}

void TestNotices::staysAboveAScreenShownAfterIt()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    showNotice(&window, longText, NoticeKind::failure);
    // The root puts its first screen in place once the window shows.
    auto *screen = new QWidget(&window);
    screen->setAutoFillBackground(true);
    screen->setGeometry(window.rect());
    screen->show();
    QCOMPARE(unreadableNotice(&window), QString());
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
