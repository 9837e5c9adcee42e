// What a screen reader hears of the announcements of a window: it reads each shown
// notification's name when it gets to it, which may be after later ones have shown. Each
// turn's texts must then still be there to read, in order, once each.

#include "ui/common/announce.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

using namespace peld;

namespace {

// The notifications shown, in order, as they show (when the accessibility bridge tells a
// screen reader of them).
QList<QPointer<QObject>> shown;

class ShowRecorder final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(watched);
            if (face && face->role() == QAccessible::Notification)
                shown.append(watched);
        }
        return false;
    }
};

// Their names, read only now, as a screen reader behind the events would.
QStringList readLate()
{
    QStringList names;
    for (const QPointer<QObject> &object : std::as_const(shown)) {
        QAccessibleInterface *face = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
        names.append(face ? face->text(QAccessible::Name) : QStringLiteral("<gone>"));
    }
    return names;
}

} // namespace

class TestAnnouncements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachTurnIsHeardInOrder_data();
    void eachTurnIsHeardInOrder();
    void theNewestIsTheWindowsAnnouncer();

private:
    ShowRecorder recorder_;
};

void TestAnnouncements::init()
{
    shown.clear();
    qApp->installEventFilter(&recorder_);
}

void TestAnnouncements::cleanup() { qApp->removeEventFilter(&recorder_); }

void TestAnnouncements::eachTurnIsHeardInOrder_data()
{
    // Each inner list is said in one turn of the event loop.
    QTest::addColumn<QList<QStringList>>("turns");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("one turn, one utterance")
        << QList<QStringList>{{"Required.", "Not saved - please check: Make"}}
        << QStringList{"Required. Not saved - please check: Make"};
    QTest::newRow("parts without a full stop")
        << QList<QStringList>{{"Petrol", "Engine capacity field shown below"}}
        << QStringList{"Petrol. Engine capacity field shown below"};
    QTest::newRow("the same text twice in a turn, once")
        << QList<QStringList>{{"Petrol", "Petrol"}} << QStringList{"Petrol"};
    QTest::newRow("a refused save, then the field a choice brings")
        << QList<QStringList>{{"Petrol"}, {"Not saved - please check: Make"}, {"Engine capacity field shown below"}}
        << QStringList{"Petrol", "Not saved - please check: Make", "Engine capacity field shown below"};
    QTest::newRow("the same outcome again later, again")
        << QList<QStringList>{{"Saved"}, {"Saved"}} << QStringList{"Saved", "Saved"};
}

void TestAnnouncements::eachTurnIsHeardInOrder()
{
    QFETCH(QList<QStringList>, turns);
    QFETCH(QStringList, heard);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QStringList &turn : std::as_const(turns)) {
        const qsizetype before = shown.size();
        for (const QString &text : turn)
            announceText(&window, text);
        QTRY_COMPARE(shown.size(), before + 1);
    }
    QTest::qWait(50);
    QCOMPARE(readLate(), heard);
}

void TestAnnouncements::theNewestIsTheWindowsAnnouncer()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    announceText(&window, QStringLiteral("First"));
    QTRY_COMPARE(shown.size(), 1);
    announceText(&window, QStringLiteral("Second"));
    QTRY_COMPARE(shown.size(), 2);
    const QList<QWidget *> named = window.findChildren<QWidget *>(QStringLiteral("announcer"));
    QCOMPARE(named.size(), 1);
    QVERIFY(named.constFirst()->isVisible());
    QCOMPARE(named.constFirst()->accessibleName(), QStringLiteral("Second"));
}

QTEST_MAIN(TestAnnouncements)
#include "tst_announcements.moc"
