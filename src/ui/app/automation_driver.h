#pragma once

#include <QObject>
#include <QString>

#include <deque>

class QTimer;
class QWidget;

namespace peld {

// A scripted way to drive the real executable, for end-to-end tests only: it starts only
// when PELD_AUTOMATION=1 is set. It prints "screen <name>" on standard output whenever
// the screen in view changes, and reads commands from standard input, one a line:
//   type <objectName> <text>   puts the text into the visible field of that name
//   click <objectName>         presses the visible button of that name
//   drop <objectName> <file>   drops that file on the visible widget of that name
//   read <objectName>          prints "text <objectName> <text>" of the visible label (or button)
//   key <sequence> [count]     presses the keys ("Tab", "Shift+Tab", "Ctrl+N", "Alt+Down",
//                              "Return"), count times, as the keyboard does: to the window
//                              that has the focus, through its shortcuts
//   keys <text>                types the text the same way, one key after the other
//   focused                    prints "focused <objectName>" of the control with the focus
//                              ("<ClassName accessible name>" for one without an object
//                              name, "<none>" for none)
// A name "outer.inner" picks the widget named inner inside the visible widget named outer.
//   grab <file>                saves the application window as a PNG file
//   quit                       closes every window
// A command naming a control that is not there yet (type, click, choose, date, drop, read)
// waits for it, up to two seconds, and holds back the commands after it. It prints nothing else (a name it cannot find as
// "missing <name>"); in particular never what is typed into a field.
class AutomationDriver : public QObject {
    Q_OBJECT

public:
    // Starts the driver when the environment asks for it; false otherwise.
    static bool startIfRequested();

    // The name printed for what a window shows.
    static QString screenName(const QWidget *window);

private:
    AutomationDriver();
    void poll();
    static bool waitsForItsControl(const QString &command);
    void enqueue(const QString &line);
    void runPending();
    // Carries out one command; false when its control is not there.
    bool run(const QString &line);

    // How long a command waits for its control: 40 steps of 50 ms.
    static constexpr int waitStepMs = 50;
    static constexpr int waitAttempts = 40;

    QTimer *timer_;
    QTimer *waiting_;
    std::deque<QString> pending_;
    int attempts_ = 0;
    QString last_;
};

} // namespace peld
