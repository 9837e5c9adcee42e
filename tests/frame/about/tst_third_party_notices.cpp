#include "frame/about/third_party_notices.h"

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
)";

} // namespace

class TestThirdPartyNotices : public QObject {
    Q_OBJECT
private slots:
    void readsEachPartButPeldsOwn()
    {
        const ThirdPartyNotices notices = readThirdPartyNotices(QString::fromUtf8(fixture));
        QCOMPARE(notices.uses, "Uses Qt 6 from Debian.");
        QCOMPARE(notices.parts.size(), 3);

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
    }

    // What the package installs: every part has its licence's text.
    void theBuildsOwnFileCarriesEveryLicence()
    {
        const ThirdPartyNotices &notices = thirdPartyNotices();
        QVERIFY(notices.uses.contains("Qt 6 (GNU LGPL version 3"));
        QStringList names;
        for (const ThirdPartyNotice &part : notices.parts) {
            names.append(part.name);
            QVERIFY2(!part.copyright.isEmpty(), qPrintable(part.name));
            QVERIFY2(part.terms.startsWith("Permission is hereby granted"), qPrintable(part.name));
        }
        QCOMPARE(names, (QStringList{"SQLiteCpp 3.2.1", "QCoro 0.8.0"}));
    }
};

QTEST_GUILESS_MAIN(TestThirdPartyNotices)
#include "tst_third_party_notices.moc"
