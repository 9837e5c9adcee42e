#include "frame/startup/command_line.h"

#include "core/app_version.h"

#include <QCommandLineParser>

namespace peld {

namespace {

// The options QGuiApplication and QApplication take from the command line, each with
// whether it takes a value.
struct QtOption {
    const char *name;
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},   {"qwindowtitle", true},  {"reverse", false},
    {"session", true},    {"style", true},              {"stylesheet", true},    {"widgetcount", false},
    {"display", true},    {"geometry", true},           {"name", true},          {"title", true},
    {"visual", true},     {"sync", false},              {"nograb", false},       {"dograb", false},
};

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("PELD keeps your vehicle records on your own computer."));
    // Qt's own options are spelt with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Print this usage and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption &qt : qtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString program = QStringLiteral("peld");
    const auto reject = [&program](const QString &mistake) {
        return CommandLine{CommandLine::Action::reject,
                           QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, mistake)};
    };
    if (!parser.parse(arguments))
        return reject(parser.errorText());
    if (parser.isSet(help)) {
        // The usage names the program as it is installed, whatever path started it.
        QString usage = parser.helpText();
        const QString first = usage.section(u'\n', 0, 0);
        usage.replace(0, first.size(), QStringLiteral("Usage: %1 [options]").arg(program));
        return {CommandLine::Action::printHelp, usage};
    }
    if (parser.isSet(version))
        return {CommandLine::Action::printVersion, QStringLiteral("PELD %1\n").arg(appVersion())};
    if (!parser.positionalArguments().isEmpty())
        return reject(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    CommandLine run;
    run.namesWindowSystem = parser.isSet(QStringLiteral("platform")) || parser.isSet(QStringLiteral("display"));
    return run;
}

} // namespace peld
