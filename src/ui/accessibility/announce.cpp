#include "ui/accessibility/announce.h"

#include "ui/accessibility/accessible_control.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace peld {

namespace {
constexpr const char *announcedProperty = "peldAnnouncements";

// How long an utterance's object stays after a newer one: a screen reader reads an object's
// name when it comes to the object's showing, which may be well after it happened.
constexpr int keptAfterwardMs = 30000;

// One thing said: an object in the role of a notification, named by the text, that shows
// once. A screen reader speaks such an object as it shows (this Qt passes no alert event
// on). Each utterance has an object of its own: a screen reader takes a second showing of
// the same object for a repeat of the first and reads only its newest name, so the earlier
// text would never be heard.
class Utterance final : public QWidget, public AccessibleControl {
public:
    Utterance(QWidget *window, const QString &text) : QWidget(window)
    {
        setObjectName(QStringLiteral("announcer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        exposeAccessibleControl();
        setAccessibleName(text);
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Notification; }
    bool acceptsAccessiblePress() const override { return false; }

    // A newer utterance is the window's announcer now; this one goes once a screen reader
    // has had time to read it.
    void retire()
    {
        setObjectName(QStringLiteral("announced"));
        QTimer::singleShot(keptAfterwardMs, this, [this] {
            hide();
            deleteLater();
        });
    }
};

// What a window says through screen readers. What is said in one turn of the event loop (a
// field's problem, then the form's notice) is heard as one utterance; what is said in a
// later turn is an utterance of its own, heard after the one before, in order. What is said
// to follow (sayAfter) is the next utterance after this turn's.
class Announcer final : public QObject {
public:
    explicit Announcer(QWidget *window) : QObject(window), window_(window)
    {
        flush_.setSingleShot(true);
        flush_.setInterval(0);
        connect(&flush_, &QTimer::timeout, this, [this] { flush(); });
        inBackground_.setSingleShot(true);
        inBackground_.setInterval(1000);
        connect(&inBackground_, &QTimer::timeout, this, [this] {
            waited_ = true;
            flush();
        });
        window->installEventFilter(this);
    }

    void say(const QString &text)
    {
        if (!pending_.contains(text))
            pending_.append(text);
        flush_.start();
    }

    void sayAfter(const QString &text, const QString &instead)
    {
        after_.removeAll(instead);
        if (!after_.contains(text))
            after_.append(text);
        flush_.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once the window is back in front and its focus told, what waited is said.
        if (watched == window_ && event->type() == QEvent::WindowActivate && inBackground_.isActive()) {
            inBackground_.stop();
            waited_ = true;
            flush_.start();
        }
        return false;
    }

private:
    // Whether a dialog over this window, shown, has the keyboard: what it says is said here.
    bool dialogOfItActive() const
    {
        QWidget *active = QApplication::activeWindow();
        if (!active || active == window_ || !active->isVisible())
            return false;
        for (QWidget *w = active->parentWidget(); w; w = w->parentWidget())
            if (w->window() == window_)
                return true;
        return false;
    }

    void flush()
    {
        if (pending_.isEmpty())
            pending_ = std::exchange(after_, {});
        if (pending_.isEmpty())
            return;
        // Said while its window is in the background (a dialog just closed, the window not
        // yet in front again), it would be cut off by the window's focus as it comes back:
        // it waits for that, a second at most.
        if (!window_->isActiveWindow() && !dialogOfItActive() && !waited_) {
            if (!inBackground_.isActive())
                inBackground_.start();
            return;
        }
        const bool waited = std::exchange(waited_, false);
        if (last_)
            last_->retire();
        QString text;
        for (const QString &part : std::as_const(pending_)) {
            // Each part ends as a sentence: a full stop of its own unless it has one.
            if (!text.isEmpty())
                text += text.back().isPunct() ? QStringLiteral(" ") : QStringLiteral(". ");
            text += part;
        }
        last_ = new Utterance(window_, text);
        pending_.clear();
        last_->show();
        last_->lower();
        // What was to follow is an utterance of its own, in the next turn.
        if (!after_.isEmpty()) {
            waited_ = waited;
            flush_.start();
        }
    }

    QWidget *window_;
    QPointer<Utterance> last_;
    QStringList pending_;
    // Said after the utterance of this turn.
    QStringList after_;
    QTimer flush_;
    QTimer inBackground_;
    bool waited_ = false;
};

QString spokenText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
        return label->text();
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The window whose utterances say what `where` says: a dialog's are shown by the window
// under it, since a screen reader says anything that shows inside a dialog after the
// dialog's name and its texts (Orca does), so each outcome would bring the whole dialog
// again.
QWidget *announcingWindow(QWidget *where)
{
    QWidget *window = where ? where->window() : nullptr;
    while (window && window->windowType() == Qt::Dialog && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

Announcer *announcerOf(QWidget *where)
{
    QWidget *window = announcingWindow(where);
    if (!window)
        return nullptr;
    for (QObject *child : window->children()) {
        if (auto *announcer = dynamic_cast<Announcer *>(child))
            return announcer;
    }
    return new Announcer(window);
}

} // namespace

void announce(QWidget *widget)
{
    if (!widget)
        return;
    widget->setProperty(announcedProperty, announcementsOf(widget) + 1);
    announceText(widget, spokenText(widget));
}

void announceText(QWidget *where, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    if (Announcer *announcer = announcerOf(where))
        announcer->say(text);
}

void announceTextAfter(QWidget *where, const QString &text, const QString &instead)
{
    if (text.trimmed().isEmpty())
        return;
    if (Announcer *announcer = announcerOf(where))
        announcer->sayAfter(text, instead);
}

int announcementsOf(const QWidget *widget) { return widget ? widget->property(announcedProperty).toInt() : 0; }

} // namespace peld
