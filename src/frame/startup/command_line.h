#pragma once

#include <QString>
#include <QStringList>

namespace peld {

// What the command line asks of this start: to run, or only to print the usage or the
// version, or a mistake to report. Read before anything is opened, so `peld --help`
// and `peld --version` need no display and touch no data.
struct CommandLine {
    enum class Action { run, printHelp, printVersion, reject };
    Action action = Action::run;
    // What to print for the last three: the usage or "PELD 0.46.0" on standard output,
    // or the mistake (with a pointer to --help) on standard error.
    QString text;
    // Whether Qt's -platform or -display names the window system to use, so that no
    // display need be found in the environment.
    bool namesWindowSystem = false;
};

// Reads `arguments` (the program's name first). Qt's own options (-platform, -style,
// -session and the like) are let through for the application object to take.
CommandLine readCommandLine(const QStringList &arguments);

} // namespace peld
