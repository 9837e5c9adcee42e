#include "ui/common/app_bar.h"
#include "ui/common/screen_stack.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace peld;

namespace {

QWidget *screenWithBar(const QString &title)
{
    auto *screen = new QWidget;
    auto *layout = new QVBoxLayout(screen);
    layout->addWidget(new AppBar(title));
    layout->addStretch();
    return screen;
}

} // namespace

class TestScreenStack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pushPopAndDeletion();
    void backButtonAndEscape();
    void screenCanRefuseBack();
    void pushedScreensStartInTheirFirstField();
    void arrowsNeverReachTheTitleBarActions();
};

void TestScreenStack::arrowsNeverReachTheTitleBarActions()
{
    ScreenStack stack;
    stack.resize(400, 300);
    auto *screen = new QWidget;
    auto *bar = new AppBar(QStringLiteral("Reports"));
    QToolButton *print = bar->addActionButton(QStringLiteral("print"), QStringLiteral("Print"));
    QToolButton *logOut = bar->addActionButton(QStringLiteral("logout"), QStringLiteral("Log out"));
    auto *layout = new QVBoxLayout(screen);
    layout->addWidget(bar);
    // Buttons that are children of the screen itself: Qt's arrow moves look through all of it.
    auto *left = new QPushButton(QStringLiteral("Left"), screen);
    auto *right = new QPushButton(QStringLiteral("Right"), screen);
    auto *row = new QHBoxLayout;
    row->addWidget(left);
    row->addWidget(right);
    layout->addLayout(row);
    layout->addStretch();
    stack.push(screen);
    stack.show();
    QVERIFY(QTest::qWaitForWindowActive(&stack));

    print->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY2(!logOut->hasFocus(), qPrintable(QString::number(key)));
    }
    right->setFocus(Qt::TabFocusReason);
    QTest::keyClick(right, Qt::Key_Up);
    QVERIFY(!logOut->hasFocus());
    QVERIFY(!print->hasFocus());
    // Arrows still move between the content's buttons, and Tab still reaches Log out.
    right->setFocus(Qt::TabFocusReason);
    QTest::keyClick(right, Qt::Key_Left);
    QVERIFY(left->hasFocus());
    QCOMPARE(logOut->focusPolicy(), Qt::TabFocus);
}

void TestScreenStack::pushedScreensStartInTheirFirstField()
{
    ScreenStack stack;
    stack.resize(400, 300);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));

    // Buttons (the app bar's back among them) come first; the first text field is focused.
    QWidget *form = screenWithBar(QStringLiteral("Form"));
    auto *button = new QPushButton(QStringLiteral("Help"), form);
    auto *hidden = new QLineEdit(form);
    hidden->hide();
    auto *first = new QLineEdit(form);
    auto *second = new QLineEdit(form);
    form->layout()->addWidget(button);
    form->layout()->addWidget(first);
    form->layout()->addWidget(second);
    stack.push(form);
    QTRY_VERIFY(first->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed at once"));
    QCOMPARE(first->text(), QStringLiteral("typed at once"));

    // A screen that chose its field itself, before it was shown, keeps that choice.
    QWidget *chosen = screenWithBar(QStringLiteral("Chosen"));
    new QLineEdit(chosen);
    auto *own = new QLineEdit(chosen);
    own->setFocus();
    stack.push(chosen);
    QTRY_VERIFY(own->hasFocus());

    // The same when a screen replaces all.
    QWidget *fresh = screenWithBar(QStringLiteral("Fresh"));
    auto *field = new QLineEdit(fresh);
    stack.resetTo(fresh);
    QTRY_VERIFY(field->hasFocus());
}

void TestScreenStack::pushPopAndDeletion()
{
    ScreenStack stack;
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;
    QPointer<QWidget> third = new QWidget;
    stack.resetTo(first);
    stack.push(second);
    stack.push(third);
    QCOMPARE(stack.depth(), 3);
    QCOMPARE(stack.currentWidget(), third.data());

    stack.pop();
    QCOMPARE(stack.currentWidget(), second.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(third.isNull()); // what is popped is closed

    stack.push(new QWidget);
    stack.popToFirst();
    QCOMPARE(stack.depth(), 1);
    QCOMPARE(stack.currentWidget(), first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(second.isNull());

    stack.pop(); // the first screen stays
    QCOMPARE(stack.depth(), 1);
    QVERIFY(!stack.goBack());

    QPointer<QWidget> replacement = new QWidget;
    stack.resetTo(replacement);
    QCOMPARE(stack.depth(), 1);
    QCOMPARE(stack.currentWidget(), replacement.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
}

void TestScreenStack::backButtonAndEscape()
{
    ScreenStack stack;
    stack.resize(400, 300);
    QWidget *home = screenWithBar(QStringLiteral("Home"));
    stack.resetTo(home);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));
    QVERIFY(!home->findChild<AppBar *>()->backButton()->isVisible());

    QPointer<QWidget> page = screenWithBar(QStringLiteral("Page"));
    stack.push(page);
    QToolButton *back = page->findChild<AppBar *>()->backButton();
    QTRY_VERIFY(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(stack.currentWidget(), home);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page.isNull());

    QPointer<QWidget> other = screenWithBar(QStringLiteral("Other"));
    stack.push(other);
    QTest::keyClick(other, Qt::Key_Escape);
    QCOMPARE(stack.depth(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(other.isNull());
}

void TestScreenStack::screenCanRefuseBack()
{
    ScreenStack stack;
    stack.resetTo(new QWidget);
    auto *busy = screenWithBar(QStringLiteral("Busy"));
    stack.push(busy);
    ScreenStack::setBackAllowed(busy, false);
    QVERIFY(!stack.goBack());
    QCOMPARE(stack.top(), busy);
    ScreenStack::setBackAllowed(busy, true);
    QVERIFY(stack.goBack());
    QCOMPARE(stack.depth(), 1);
}

QTEST_MAIN(TestScreenStack)
#include "tst_screen_stack.moc"
