/*
 * Checks the release-notes helpers. formatReleaseDate rewrites well-formed ISO dates for display.
 * compareVersions orders dotted version strings by their numbers, either against the running
 * appVersion or against each other. releaseNotes gives the release list, and runningReleaseIndex
 * finds a version's position in it. The list test uses compareVersions to prove the entries run
 * newest first.
 */
#include "core/app_version.h"
#include "frame/about/release_notes.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace peld;

class TestReleaseNotes : public QObject {
    Q_OBJECT
private slots:
    // Only a yyyy-MM-dd string with ASCII digits, a month of 1 to 12 and a day of 1 to 31 is
    // rewritten as day without leading zero, short month and year. The day is not checked against
    // the month. Anything else, including trailing whitespace, comes back unchanged.
    void formatsReleaseDates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first of month") << "2026-12-01" << "1 Dec 2026";
        QTest::newRow("two-digit day") << "2026-10-14" << "14 Oct 2026";
        QTest::newRow("day not checked against month") << "2026-02-31" << "31 Feb 2026";
        QTest::newRow("january") << "2027-01-09" << "9 Jan 2027";
        QTest::newRow("month 13") << "2026-13-01" << "2026-13-01";
        QTest::newRow("month 0") << "2026-00-10" << "2026-00-10";
        QTest::newRow("day 0") << "2026-05-00" << "2026-05-00";
        QTest::newRow("day 32") << "2026-05-32" << "2026-05-32";
        QTest::newRow("dotted") << "1.2.2026" << "1.2.2026";
        QTest::newRow("trailing newline") << "2026-12-01\n" << "2026-12-01\n";
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("٢٠٢٦-12-01") << QString::fromUtf8("٢٠٢٦-12-01");
        QTest::newRow("empty") << "" << "";
    }
    void formatsReleaseDates()
    {
        QFETCH(QString, date);
        QFETCH(QString, shown);
        QCOMPARE(formatReleaseDate(date), shown);
    }

    // Parts compare as numbers from the left, and missing parts count as zero, so 0.46 equals
    // 0.46.0.0. Parts that are not numbers also count as zero, so 0.x.5 reads as 0.0.5, and an
    // empty string falls below the running version.
    void comparesWithRunningVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("patch newer") << "0.46.1" << 1;
        QTest::newRow("minor newer") << "0.47.0" << 1;
        QTest::newRow("fourth part") << "0.46.0.1" << 1;
        QTest::newRow("major, two parts") << "1.0" << 1;
        QTest::newRow("same") << "0.46.0" << 0;
        QTest::newRow("same, shorter") << "0.46" << 0;
        QTest::newRow("same, extra zero") << "0.46.0.0" << 0;
        QTest::newRow("older patch") << "0.45.9" << -1;
        QTest::newRow("numeric not textual") << "0.9.99" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("letters count as zero") << "0.x.5" << -1;
    }
    void comparesWithRunningVersion()
    {
        // The expected results hold only for this running version.
        QCOMPARE(appVersion(), QStringLiteral("0.46.0"));
        QFETCH(QString, version);
        QFETCH(int, result);
        QCOMPARE(compareVersions(version), result);
    }

    void comparesAnyTwoVersions()
    {
        // Numeric comparison puts 0.10.0 above 0.9.9, the reverse of comparing the text.
        QCOMPARE(compareVersions("0.10.0", "0.9.9"), 1);
        QCOMPARE(compareVersions("2", "1.99.99"), 1);
        QCOMPARE(compareVersions("1.2", "1.2.0.0"), 0);
        QCOMPARE(compareVersions("1.2.0.0", "1.2.0.1"), -1);
    }

    void listsEveryReleaseNewestFirst()
    {
        const QList<ReleaseEntry> &releases = releaseNotes();
        QCOMPARE(releases.size(), 65);
        QCOMPARE(releases.first().version, QStringLiteral("0.46.0"));
        QCOMPARE(releases.last().version, QStringLiteral("0.1.0"));
        QSet<QString> versions;
        const QRegularExpression datePattern(QRegularExpression::anchoredPattern("2026-1[0-2]-[0-9]{2}"));
        for (qsizetype i = 0; i < releases.size(); ++i) {
            const ReleaseEntry &entry = releases.at(i);
            QVERIFY2(!versions.contains(entry.version), qPrintable(entry.version));
            versions.insert(entry.version);
            QVERIFY(datePattern.match(entry.date).hasMatch());
            QVERIFY(!entry.headline.trimmed().isEmpty());
            QVERIFY(!entry.headline.contains(u'\n'));
            QVERIFY(!entry.version.startsWith(QLatin1String("0.13.")));
            if (i > 0) {
                // Each version must be strictly lower than the one before it and each date no
                // later. The ISO date strings sort correctly as text, so the list runs newest
                // first.
                QVERIFY2(compareVersions(releases.at(i - 1).version, entry.version) > 0, qPrintable(entry.version));
                QVERIFY(releases.at(i - 1).date >= entry.date);
            }
        }
    }

    void keepsTheGivenHeadlines_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("headline");
        QTest::newRow("0.46.0") << "0.46.0" << "2026-12-01" << "Parking and storage locations; Vehicles by location report";
        QTest::newRow("0.45.0") << "0.45.0" << "2026-11-20" << "Check for update button on the login screen; Skip this version removed";
        QTest::newRow("0.44.0") << "0.44.0" << "2026-11-19" << "Check for updates when PELD opens; Owned tickbox no longer hidden";
        QTest::newRow("0.43.0") << "0.43.0" << "2026-11-16" << "Try with sample data";
        QTest::newRow("0.39.0") << "0.39.0" << "2026-11-07" << "New app icon; Release notes page";
        QTest::newRow("0.24.2") << "0.24.2" << "2026-10-23" << "Fix: Cancel in Delete all data erased everything";
        QTest::newRow("0.12.0") << "0.12.0" << "2026-10-15" << "Sync between devices (file based)";
        QTest::newRow("0.1.0") << "0.1.0" << "2026-10-14" << "First version";
        // Rows with an empty headline check only the date.
        QTest::newRow("0.42.0 date") << "0.42.0" << "2026-11-16" << "";
        QTest::newRow("0.20.4 date") << "0.20.4" << "2026-10-21" << "";
        QTest::newRow("0.7.0 date") << "0.7.0" << "2026-10-15" << "";
        QTest::newRow("0.24.3 date") << "0.24.3" << "2026-10-26" << "";
    }
    void keepsTheGivenHeadlines()
    {
        QFETCH(QString, version);
        QFETCH(QString, date);
        QFETCH(QString, headline);
        // With an argument, runningReleaseIndex looks that version up and gives -1 when it is
        // absent.
        const qsizetype index = runningReleaseIndex(version);
        QVERIFY(index >= 0);
        const ReleaseEntry &entry = releaseNotes().at(index);
        QCOMPARE(entry.date, date);
        if (!headline.isEmpty())
            QCOMPARE(entry.headline, headline);
    }

    void highlightsOnlyTheRunningRelease()
    {
        // Without an argument it uses the running version, which must be the first, newest entry.
        QCOMPARE(runningReleaseIndex(), 0);
        QCOMPARE(runningReleaseIndex("0.13.0"), -1);
        // The lookup needs the exact version text: 0.46 finds nothing, even though compareVersions
        // treats it as equal to 0.46.0.
        QCOMPARE(runningReleaseIndex("0.46"), -1);
    }
};

QTEST_GUILESS_MAIN(TestReleaseNotes)
#include "tst_release_notes.moc"
