#include "ui/app/automation_driver.h"

#include "ui/kit/record_rows_view.h"

#include "ui/common/date_field.h"
#include "ui/common/screen_stack.h"
#include "ui/lock/lock_screen.h"
#include "ui/app/upgrade_failed_app.h"
#include "ui/app/vehicle_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

// What the window system calls for a key on a window (exported by Qt's GUI library for
// its test library): the event takes the way of a real key, shortcuts included.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString &text = QString(), bool autorepeat = false, ushort count = 1);

namespace peld {

namespace {

// The window the keyboard goes to: the one with the focus, else the application's own.
QWindow *keyboardWindow()
{
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<VehicleApp *>(w) || qobject_cast<UpgradeFailedApp *>(w)))
            return w->windowHandle();
    return nullptr;
}

// The text a key gives without Ctrl, Alt or Meta held: its character, or the control
// character of Return, Tab, Backspace and Escape.
QString keyText(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        break;
    }
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        const QChar c(key);
        return (modifiers & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    return {};
}

bool pressKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWindow *window = keyboardWindow();
    if (!window)
        return false;
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
    // The press may have closed or opened a window; the release goes where the keyboard is now.
    if (QWindow *now = keyboardWindow())
        qt_handleKeyEvent(now, QEvent::KeyRelease, key, modifiers, text);
    return true;
}

// The visible, enabled widget of that name; "outer.inner" names the one inside the
// visible widget named outer (where several widgets share the inner name).
template <typename T>
T *visibleChild(const QString &name)
{
    const QString outer = name.section(QLatin1Char('.'), 0, -2);
    const QString inner = name.section(QLatin1Char('.'), -1);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        const QList<QWidget *> scopes = outer.isEmpty() ? QList<QWidget *>{window} : window->findChildren<QWidget *>(outer);
        for (QWidget *scope : scopes) {
            if (!scope->isVisible())
                continue;
            for (T *child : scope->findChildren<T *>(inner)) {
                if (child->isVisible() && child->isEnabled())
                    return child;
            }
        }
    }
    return nullptr;
}

} // namespace

bool AutomationDriver::startIfRequested()
{
    if (qEnvironmentVariable("PELD_AUTOMATION") != QLatin1String("1"))
        return false;
    new AutomationDriver;
    return true;
}

AutomationDriver::AutomationDriver() : QObject(qApp), timer_(new QTimer(this)), waiting_(new QTimer(this))
{
    waiting_->setSingleShot(true);
    waiting_->setInterval(waitStepMs);
    connect(waiting_, &QTimer::timeout, this, &AutomationDriver::runPending);
    connect(timer_, &QTimer::timeout, this, &AutomationDriver::poll);
    timer_->start(50);
    // Standard input blocks, so it is read on a thread of its own; each line is handed to
    // the interface thread.
    std::thread([this] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString command = QString::fromStdString(line);
            QMetaObject::invokeMethod(this, [this, command] { enqueue(command); }, Qt::QueuedConnection);
        }
    }).detach();
}

QString AutomationDriver::screenName(const QWidget *window)
{
    if (qobject_cast<const UpgradeFailedApp *>(window))
        return QStringLiteral("upgradeFailedApp");
    if (const auto *root = qobject_cast<const VehicleApp *>(window)) {
        QWidget *top = root->stack()->top();
        if (const auto *lock = qobject_cast<const LockScreen *>(top)) {
            if (!lock->isSetUp())
                return QStringLiteral("lockScreen.loading");
            return *lock->isSetUp() ? QStringLiteral("lockScreen.unlock") : QStringLiteral("lockScreen.create");
        }
        return top ? top->objectName() : QString();
    }
    return window->objectName();
}

void AutomationDriver::poll()
{
    QString shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow() && !window->objectName().isEmpty()) {
            shown = screenName(window);
            if (qobject_cast<VehicleApp *>(window) || qobject_cast<UpgradeFailedApp *>(window))
                break;
        }
    }
    if (shown == last_)
        return;
    last_ = shown;
    std::fputs(qPrintable(QStringLiteral("screen %1\n").arg(shown)), stdout);
    std::fflush(stdout);
}

bool AutomationDriver::waitsForItsControl(const QString &command)
{
    static const QStringList named{QStringLiteral("type"), QStringLiteral("click"), QStringLiteral("choose"),
                                   QStringLiteral("date"), QStringLiteral("drop"), QStringLiteral("read")};
    return named.contains(command);
}

void AutomationDriver::enqueue(const QString &line)
{
    pending_.push_back(line);
    if (!waiting_->isActive())
        runPending();
}

void AutomationDriver::runPending()
{
    while (!pending_.empty()) {
        // Taken off first: a command that opens a modal loop lets the ones after it run there.
        const QString line = pending_.front();
        pending_.pop_front();
        if (run(line)) {
            attempts_ = 0;
            continue;
        }
        // A control made a moment ago shows only once its layout has placed it: the
        // command waits for it, as a person would, and the ones after it wait too.
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        if (waitsForItsControl(command) && ++attempts_ < waitAttempts) {
            pending_.push_front(line);
            waiting_->start();
            return;
        }
        attempts_ = 0;
        std::fputs(qPrintable(QStringLiteral("missing %1\n").arg(line.section(QLatin1Char(' '), 1, 1))), stdout);
        std::fflush(stdout);
    }
}

bool AutomationDriver::run(const QString &line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString name = line.section(QLatin1Char(' '), 1, 1);
    bool found = true;
    if (command == QLatin1String("type")) {
        QLineEdit *field = visibleChild<QLineEdit>(name);
        found = field != nullptr;
        if (field)
            field->setText(line.section(QLatin1Char(' '), 2));
    } else if (command == QLatin1String("click")) {
        QAbstractButton *button = visibleChild<QAbstractButton>(name);
        found = button != nullptr;
        if (button) {
            button->click();
        } else if (QWidget *target = visibleChild<QWidget>(name)) {
            // Anything else that reacts to a click (a list row): a press and release in
            // its middle.
            found = true;
            const QPointF middle = QRectF(target->rect()).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, middle, target->mapToGlobal(middle), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(target, &event);
            }
        }
    } else if (command == QLatin1String("choose")) {
        // choose <name> <item text>: picks that item of a drop-down.
        QComboBox *box = visibleChild<QComboBox>(name);
        const int index = box ? box->findText(line.section(QLatin1Char(' '), 2)) : -1;
        found = index >= 0;
        if (found) {
            box->setCurrentIndex(index);
            Q_EMIT box->activated(index);
        }
    } else if (command == QLatin1String("date")) {
        // date <name> <yyyy-MM-dd>: picks that day in a date field.
        DateField *field = visibleChild<DateField>(name);
        const QDate day = QDate::fromString(line.section(QLatin1Char(' '), 2, 2), Qt::ISODate);
        found = field && day.isValid();
        if (found)
            field->pick(day);
    } else if (command == QLatin1String("drop")) {
        // drop <name> <file>: drags that file onto the visible widget and drops it there.
        QWidget *target = visibleChild<QWidget>(name);
        found = target != nullptr;
        if (target) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(line.section(QLatin1Char(' '), 2))});
            const QPoint middle = target->rect().center();
            QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
        }
    } else if (command == QLatin1String("read")) {
        // A label's text, or a button's.
        QString text;
        if (QLabel *label = visibleChild<QLabel>(name))
            text = label->text();
        else if (QAbstractButton *button = visibleChild<QAbstractButton>(name))
            text = button->text();
        else if (RecordRowsView *rows = visibleChild<RecordRowsView>(name); rows && rows->model()->rowCount() > 0)
            text = spokenText(rows->look(0)); // a list of records: its first row, both lines
        else
            found = false;
        if (found) {
            std::fputs(qPrintable(QStringLiteral("text %1 %2\n").arg(name, text)), stdout);
            std::fflush(stdout);
        }
    } else if (command == QLatin1String("key")) {
        // key <sequence> [count]
        const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
        const int count = qMax(1, line.section(QLatin1Char(' '), 2, 2).toInt());
        found = sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown;
        for (int i = 0; found && i < count; ++i) {
            const QKeyCombination combination = sequence[0];
            found = pressKey(combination.key(), combination.keyboardModifiers(),
                             keyText(combination.key(), combination.keyboardModifiers()));
        }
    } else if (command == QLatin1String("keys")) {
        // keys <text>: each character as the key that gives it.
        for (const QChar c : line.section(QLatin1Char(' '), 1)) {
            const bool latin = c.unicode() >= 0x20 && c.unicode() <= 0x7e;
            const int key = latin ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
            const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            found = pressKey(key, modifiers, QString(c));
            if (!found)
                break;
        }
    } else if (command == QLatin1String("focused")) {
        // Its object name; the class in angle brackets for one without a name.
        QWidget *focus = QApplication::focusWidget();
        const QString shown =
            !focus ? QStringLiteral("<none>")
            : focus->objectName().isEmpty()
                ? QStringLiteral("<%1 %2>").arg(QLatin1String(focus->metaObject()->className()), focus->accessibleName())
                : focus->objectName();
        std::fputs(qPrintable(QStringLiteral("focused %1\n").arg(shown)), stdout);
        std::fflush(stdout);
    } else if (command == QLatin1String("grab")) {
        // grab <file>: the application's window as a PNG, for looking at what it shows.
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (qobject_cast<VehicleApp *>(w) || qobject_cast<UpgradeFailedApp *>(w)))
                window = w;
        found = window && window->grab().save(name, "PNG");
    } else if (command == QLatin1String("resize")) {
        // resize <width> <height>: the application's window, for pictures at other sizes.
        const QWidgetList windows = QApplication::topLevelWidgets();
        found = false;
        for (QWidget *w : windows)
            if (w->isVisible() && (qobject_cast<VehicleApp *>(w) || qobject_cast<UpgradeFailedApp *>(w))) {
                w->resize(name.toInt(), line.section(QLatin1Char(' '), 2, 2).toInt());
                found = true;
            }
    } else if (command == QLatin1String("quit")) {
        QApplication::closeAllWindows();
    }
    return found;
}

} // namespace peld
