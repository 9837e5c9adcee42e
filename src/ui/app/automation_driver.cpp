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
#include <QHash>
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

// The application's own window (the root or the upgrade-failed window).
bool isAppWindow(const QWidget *w)
{
    return w->isVisible() && (qobject_cast<const VehicleApp *>(w) || qobject_cast<const UpgradeFailedApp *>(w));
}

void print(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

// The window the keyboard goes to: the one with the focus, else the application's own.
QWindow *keyboardWindow()
{
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isAppWindow(w))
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

// One command line: the verb, then words separated by single spaces.
struct Command {
    QString line;
    // Word `from` (the verb is 0) to word `to`, or to the end of the line.
    QString words(int from, int to = -1) const { return line.section(QLatin1Char(' '), from, to); }
    QString name() const { return words(1, 1); }
};

bool typeText(const Command &c)
{
    QLineEdit *field = visibleChild<QLineEdit>(c.name());
    if (field)
        field->setText(c.words(2));
    return field != nullptr;
}

bool click(const Command &c)
{
    if (QAbstractButton *button = visibleChild<QAbstractButton>(c.name())) {
        button->click();
        return true;
    }
    QWidget *target = visibleChild<QWidget>(c.name());
    if (!target)
        return false;
    // Anything else that reacts to a click (a list row): a press and release in its middle.
    const QPointF middle = QRectF(target->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, middle, target->mapToGlobal(middle), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    return true;
}

// choose <name> <item text>: picks that item of a drop-down.
bool choose(const Command &c)
{
    QComboBox *box = visibleChild<QComboBox>(c.name());
    const int index = box ? box->findText(c.words(2)) : -1;
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
    return true;
}

// date <name> <yyyy-MM-dd>: picks that day in a date field.
bool pickDate(const Command &c)
{
    DateField *field = visibleChild<DateField>(c.name());
    const QDate day = QDate::fromString(c.words(2, 2), Qt::ISODate);
    if (!field || !day.isValid())
        return false;
    field->pick(day);
    return true;
}

// drop <name> <file>: drags that file onto the visible widget and drops it there.
bool drop(const Command &c)
{
    QWidget *target = visibleChild<QWidget>(c.name());
    if (!target)
        return false;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(c.words(2))});
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return true;
}

// A label's text, or a button's, or a list's first row.
bool read(const Command &c)
{
    const QString name = c.name();
    QString text;
    if (QLabel *label = visibleChild<QLabel>(name))
        text = label->text();
    else if (QAbstractButton *button = visibleChild<QAbstractButton>(name))
        text = button->text();
    else if (RecordRowsView *rows = visibleChild<RecordRowsView>(name); rows && rows->model()->rowCount() > 0)
        text = spokenText(rows->look(0)); // a list of records: its first row, both lines
    else
        return false;
    print(QStringLiteral("text %1 %2").arg(name, text));
    return true;
}

// key <sequence> [count]
bool key(const Command &c)
{
    const QKeySequence sequence = QKeySequence::fromString(c.name(), QKeySequence::PortableText);
    const int count = qMax(1, c.words(2, 2).toInt());
    bool found = sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown;
    for (int i = 0; found && i < count; ++i) {
        const QKeyCombination combination = sequence[0];
        found = pressKey(combination.key(), combination.keyboardModifiers(),
                         keyText(combination.key(), combination.keyboardModifiers()));
    }
    return found;
}

// keys <text>: each character as the key that gives it.
bool keys(const Command &c)
{
    for (const QChar ch : c.words(1)) {
        const bool latin = ch.unicode() >= 0x20 && ch.unicode() <= 0x7e;
        const int code = latin ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
        const Qt::KeyboardModifiers modifiers = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        if (!pressKey(code, modifiers, QString(ch)))
            return false;
    }
    return true;
}

// Its object name; the class in angle brackets for one without a name.
bool focused(const Command &)
{
    QWidget *focus = QApplication::focusWidget();
    const QString shown =
        !focus ? QStringLiteral("<none>")
        : focus->objectName().isEmpty()
            ? QStringLiteral("<%1 %2>").arg(QLatin1String(focus->metaObject()->className()), focus->accessibleName())
            : focus->objectName();
    print(QStringLiteral("focused %1").arg(shown));
    return true;
}

// grab <file>: the application's window as a PNG, for looking at what it shows.
bool grab(const Command &c)
{
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isAppWindow(w))
            window = w;
    return window && window->grab().save(c.name(), "PNG");
}

// resize <width> <height>: the application's window, for pictures at other sizes.
bool resize(const Command &c)
{
    bool found = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isAppWindow(w)) {
            w->resize(c.name().toInt(), c.words(2, 2).toInt());
            found = true;
        }
    return found;
}

bool quit(const Command &)
{
    QApplication::closeAllWindows();
    return true;
}

// Each verb, what carries it out, and whether it names a control that may not be there yet.
struct Verb {
    bool (*run)(const Command &);
    bool waitsForItsControl;
};

const QHash<QString, Verb> &verbs()
{
    static const QHash<QString, Verb> table{
        {QStringLiteral("type"), {typeText, true}},  {QStringLiteral("click"), {click, true}},
        {QStringLiteral("choose"), {choose, true}},  {QStringLiteral("date"), {pickDate, true}},
        {QStringLiteral("drop"), {drop, true}},      {QStringLiteral("read"), {read, true}},
        {QStringLiteral("key"), {key, false}},       {QStringLiteral("keys"), {keys, false}},
        {QStringLiteral("focused"), {focused, false}}, {QStringLiteral("grab"), {grab, false}},
        {QStringLiteral("resize"), {resize, false}}, {QStringLiteral("quit"), {quit, false}},
    };
    return table;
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
    print(QStringLiteral("screen %1").arg(shown));
}

bool AutomationDriver::waitsForItsControl(const QString &command)
{
    const auto verb = verbs().constFind(command);
    return verb != verbs().constEnd() && verb->waitsForItsControl;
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
        print(QStringLiteral("missing %1").arg(line.section(QLatin1Char(' '), 1, 1)));
    }
}

bool AutomationDriver::run(const QString &line)
{
    // An unknown verb does nothing, and counts as done.
    const auto verb = verbs().constFind(line.section(QLatin1Char(' '), 0, 0));
    return verb == verbs().constEnd() || verb->run(Command{line});
}

} // namespace peld
