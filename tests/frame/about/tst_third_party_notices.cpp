#include "frame/about/third_party_notices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace peld;

namespace {

const char *const fixture = R"(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: PELD
Comment: Uses Qt 6
 from Debian.

Files: *
Copyright: 2026 Orvelle
License: proprietary
 All rights reserved.

Files: one/*
Copyright: 2020 Ann
 2021 Bob
License: Shared
Comment: One 1.0. Linked
 in.

Files: two/*
Copyright: 2019 Cy
License: Own
 First line
 goes on.
 .
 Second paragraph.

Files: three/*
Copyright: 2018 Di
License: Nowhere

License: Shared
 Shared terms.

License: Linked
 Linked terms.
Comment: Four 2.0. Compiled in.
)";

} // namespace

class TestThirdPartyNotices : public QObject {
    Q_OBJECT
private slots:
    void readsEachPartButPeldsOwn()
    {
        const ThirdPartyNotices notices = readThirdPartyNotices(QString::fromUtf8(fixture));
        QCOMPARE(notices.uses, "Uses Qt 6 from Debian.");
        QCOMPARE(notices.parts.size(), 4);

        const ThirdPartyNotice &one = notices.parts.at(0);
        QCOMPARE(one.name, "One 1.0");
        QCOMPARE(one.about, "Linked in.");
        QCOMPARE(one.copyright, "2020 Ann\n2021 Bob");
        QCOMPARE(one.licence, "Shared");
        QCOMPARE(one.terms, "Shared terms.");

        const ThirdPartyNotice &two = notices.parts.at(1);
        QCOMPARE(two.name, "two/*"); // no comment to name it
        QCOMPARE(two.licence, "Own");
        QCOMPARE(two.terms, "First line goes on.\n\nSecond paragraph.");

        QCOMPARE(notices.parts.at(2).terms, QString());

        // A licence of its own with a comment names what it covers; one without (Shared)
        // is only a text for the files paragraphs.
        const ThirdPartyNotice &four = notices.parts.at(3);
        QCOMPARE(four.name, "Four 2.0");
        QCOMPARE(four.about, "Compiled in.");
        QCOMPARE(four.copyright, QString());
        QCOMPARE(four.licence, "Linked");
        QCOMPARE(four.terms, "Linked terms.");
    }

    // What the package installs: every part has its licence's text, and what is compiled
    // in is named with its holders.
    void theBuildsOwnFileCarriesEveryLicence()
    {
        const ThirdPartyNotices &notices = thirdPartyNotices();
        QVERIFY(notices.uses.contains("Qt 6 (GNU LGPL version 3"));
        QVERIFY(notices.uses.contains("QtKeychain (BSD-2-clause)"));
        for (const char *holder : {"SQLiteCpp 3.2.1", "Sebastien Rombauts", "QCoro 0.8.0", "Daniel Vrátil"})
            QVERIFY2(notices.uses.contains(QString::fromUtf8(holder)), holder);
        QStringList names;
        for (const ThirdPartyNotice &part : notices.parts)
            names.append(part.name);
        QCOMPARE(names, (QStringList{"Material Design icons", "SQLiteCpp and QCoro"}));

        const ThirdPartyNotice &icons = notices.parts.at(0);
        QCOMPARE(icons.copyright, "Google LLC");
        QCOMPARE(icons.licence, "Apache-2.0");
        QVERIFY2(icons.terms.contains("/usr/share/common-licenses/Apache-2.0"), qPrintable(icons.terms));
        const ThirdPartyNotice &linked = notices.parts.at(1);
        QCOMPARE(linked.licence, "Expat");
        QVERIFY2(linked.terms.startsWith("Permission is hereby granted"), qPrintable(linked.terms));
    }

    // Every files paragraph names files the source holds.
    void everyFilesParagraphNamesFilesOfTheSource()
    {
        const QString source = qEnvironmentVariable("PELD_TEST_SOURCE_DIR");
        QVERIFY(!source.isEmpty());
        QFile file(source + "/packaging/copyright");
        QVERIFY(file.open(QIODevice::ReadOnly));
        int checked = 0;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (!line.startsWith("Files: ") || line == "Files: *")
                continue;
            for (const QString &pattern : line.mid(7).split(u' ', Qt::SkipEmptyParts)) {
                const QString folder = QFileInfo(source + u'/' + pattern).path();
                const QString name = QFileInfo(pattern).fileName();
                QVERIFY2(!QDir(folder).entryList({name}, QDir::Files).isEmpty(), qPrintable(pattern));
                ++checked;
            }
        }
        QVERIFY(checked > 0);
    }
};

QTEST_GUILESS_MAIN(TestThirdPartyNotices)
#include "tst_third_party_notices.moc"
