// A button disabled while the work it started runs: where the keyboard goes meanwhile, and
// which of its moves the application's filter lets screen readers hear of.
#include "ui/accessibility/accessible_events.h"
#include "ui/common/keyboard_focus.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace peld;

namespace {

// The controls a screen reader is told of as taking the keyboard, by name.
QStringList told;

class Hearing final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
            !isFocusUntold(static_cast<QWidget *>(watched)))
            told.append(watched->objectName());
        return false;
    }
};

// A screen with Back, two buttons whose work holds the keyboard, and a field.
struct Screen {
    QWidget window;
    QPushButton *back = nullptr;
    QPushButton *save = nullptr;
    QPushButton *other = nullptr;
    QLineEdit *field = nullptr;
    std::unique_ptr<QDialog> dialog;

    Screen()
    {
        auto *layout = new QVBoxLayout(&window);
        for (auto [button, name] : {std::pair{&back, "back"}, {&save, "save"}, {&other, "other"}}) {
            *button = new QPushButton(QString::fromLatin1(name));
            (*button)->setObjectName(QLatin1String(name));
            (*button)->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(*button);
        }
        field = new QLineEdit;
        field->setObjectName(QStringLiteral("field"));
        layout->addWidget(field);
        keepFocusThroughWork(save);
        keepFocusThroughWork(other);
    }

    QWidget *named(const QString &name) const { return window.findChild<QWidget *>(name); }

    void activate(QWidget *which)
    {
        which->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(which));
    }

    // "focus:<name>", "disable:<names>", "enable:<names>", "tab", "dialog", "closeDialog".
    void run(const QStringList &steps)
    {
        for (const QString &step : steps) {
            const QString what = step.section(u':', 0, 0);
            const QStringList names = step.section(u':', 1).split(u',', Qt::SkipEmptyParts);
            if (what == QLatin1String("focus")) {
                named(names.first())->setFocus(Qt::TabFocusReason);
            } else if (what == QLatin1String("disable") || what == QLatin1String("enable")) {
                for (const QString &name : names)
                    named(name)->setEnabled(what == QLatin1String("enable"));
            } else if (what == QLatin1String("tab")) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            } else if (what == QLatin1String("dialog")) {
                dialog = std::make_unique<QDialog>(&window);
                dialog->setObjectName(QStringLiteral("dialog"));
                auto *answer = new QPushButton(QStringLiteral("OK"), dialog.get());
                answer->setObjectName(QStringLiteral("dialogButton"));
                dialog->show();
                activate(dialog.get());
                answer->setFocus(Qt::OtherFocusReason);
            } else if (what == QLatin1String("closeDialog")) {
                dialog->close();
                activate(&window);
            }
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

class TestFocusThroughWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        filterAccessibleEvents();
        qApp->installEventFilter(new Hearing(this));
    }

    void theKeyboardWaitsUnheard_data();
    void theKeyboardWaitsUnheard();
};

void TestFocusThroughWork::theKeyboardWaitsUnheard_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QString>("endsOn");

    // The keyboard comes back to the button, which the screen reader still had: nothing new.
    QTest::newRow("handed to the next button and back")
        << QStringList{"focus:save", "disable:save", "enable:save"} << QStringList{"save"} << "save";
    QTest::newRow("both buttons off: it waits on Back")
        << QStringList{"focus:save", "disable:save,other", "enable:other,save"} << QStringList{"save"} << "save";
    QTest::newRow("both buttons off, the other back first")
        << QStringList{"focus:save", "disable:save,other", "enable:other", "enable:save"} << QStringList{"save"}
        << "save";
    // A save dialog opened by the work: after it the button is heard taking the keyboard back.
    QTest::newRow("disabled, then a dialog over the screen")
        << QStringList{"focus:save", "disable:save", "dialog", "closeDialog", "enable:save"}
        << QStringList{"save", "dialog", "dialogButton", "save"} << "save";
    // A question answered first, the work starting as its window goes.
    QTest::newRow("disabled while a dialog is open")
        << QStringList{"focus:save", "dialog", "disable:save", "closeDialog", "enable:save"}
        << QStringList{"save", "dialog", "dialogButton", "save"} << "save";
    // The owner moving on meanwhile is heard, and the keyboard stays where they put it.
    QTest::newRow("the owner moves on meanwhile")
        << QStringList{"focus:save", "disable:save", "tab", "enable:save"} << QStringList{"save", "field"} << "field";
    QTest::newRow("the program moves it meanwhile")
        << QStringList{"focus:save", "disable:save", "focus:back", "enable:save"} << QStringList{"save", "back"}
        << "back";
    // A button without work of its own that the keyboard waited on keeps nothing.
    QTest::newRow("the one it waited on is pressed later")
        << QStringList{"focus:save", "disable:save", "enable:save", "focus:other", "disable:other", "enable:other"}
        << QStringList{"save", "other"} << "other";
}

void TestFocusThroughWork::theKeyboardWaitsUnheard()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, heard);
    QFETCH(QString, endsOn);

    Screen screen;
    screen.window.show();
    screen.activate(&screen.window);
    told.clear();
    screen.run(steps);
    QVERIFY2(told == heard, qPrintable(told.join(u',')));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), endsOn);
}

QTEST_MAIN(TestFocusThroughWork)
#include "tst_focus_through_work.moc"
