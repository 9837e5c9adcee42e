#include "frame/startup/command_line.h"

#include <QTest>

using namespace peld;

Q_DECLARE_METATYPE(peld::CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void readsWhatTheStartAsks_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("says");
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << A::run << QString();
        QTest::newRow("Qt's platform") << QStringList{"-platform", "offscreen"} << A::run << QString();
        QTest::newRow("Qt's session") << QStringList{"-session", "10abc"} << A::run << QString();
        QTest::newRow("Qt's style, two dashes") << QStringList{"--style=Fusion"} << A::run << QString();
        QTest::newRow("version") << QStringList{"--version"} << A::printVersion << "PELD 0.46.0\n";
        QTest::newRow("version, short") << QStringList{"-v"} << A::printVersion << "PELD 0.46.0\n";
        QTest::newRow("help") << QStringList{"--help"} << A::printHelp << "Usage: peld [options]\n";
        QTest::newRow("help before version") << QStringList{"-h", "--version"} << A::printHelp
                                             << "Usage: peld [options]\n";
        QTest::newRow("Qt's help is not ours") << QStringList{"--help-all"} << A::reject
                                               << "peld: Unknown option 'help-all'.\n";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << A::reject
                                        << "peld: Unknown option 'bogus'.\nTry 'peld --help' for the options.\n";
        QTest::newRow("unknown with version") << QStringList{"--version", "--frobnicate"} << A::reject
                                              << "peld: Unknown option 'frobnicate'.\n";
        QTest::newRow("Qt option without its value") << QStringList{"-platform"} << A::reject
                                                     << "peld: Missing value after '-platform'.\n";
        QTest::newRow("a file") << QStringList{"notes.txt"} << A::reject
                                << "peld: Unexpected argument 'notes.txt'.\n";
    }
    void readsWhatTheStartAsks()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, says);
        arguments.prepend("/usr/bin/peld");
        const CommandLine line = readCommandLine(arguments);
        QCOMPARE(line.action, action);
        QVERIFY2(line.text.startsWith(says), qPrintable(line.text));
    }

    // Qt's -platform and -display name the window system; nothing else does.
    void qtsWindowSystemOptionsAreNoticed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("names");
        QTest::newRow("nothing") << QStringList{} << false;
        QTest::newRow("platform") << QStringList{"-platform", "offscreen"} << true;
        QTest::newRow("platform, joined") << QStringList{"-platform=xcb"} << true;
        QTest::newRow("display") << QStringList{"-display", ":0"} << true;
        QTest::newRow("style alone") << QStringList{"-style", "Fusion"} << false;
    }
    void qtsWindowSystemOptionsAreNoticed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, names);
        arguments.prepend("/usr/bin/peld");
        const CommandLine line = readCommandLine(arguments);
        QCOMPARE(line.action, CommandLine::Action::run);
        QCOMPARE(line.namesWindowSystem, names);
    }

    void theUsageListsPeldsOwnOptionsOnly()
    {
        const CommandLine line = readCommandLine({"/opt/x/peld", "--help"});
        QVERIFY(line.text.contains("--version"));
        QVERIFY(line.text.contains("--help"));
        QVERIFY2(!line.text.contains("platform"), qPrintable(line.text));
        QVERIFY(!line.text.contains("/opt/x"));
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
