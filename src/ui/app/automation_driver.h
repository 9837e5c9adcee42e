#pragma once

#include <QObject>
#include <QString>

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
// It prints nothing else (a name it cannot find as "missing <name>"); in particular never
// what is typed into a field.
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
    void run(const QString &line);

    QTimer *timer_;
    QString last_;
};

} // namespace peld
