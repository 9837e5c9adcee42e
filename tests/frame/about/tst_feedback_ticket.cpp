/*
 * Checks the feedback ticket. A ticket's reference comes from its opening minute in UTC plus four
 * random characters. The ticket builds a subject, a plain-text body and a copy text from its
 * fields, and turns them into a mailto link that is kept within maxMailtoLength by shortening the
 * details. openFeedbackMail passes that link to an opener it is given and reports whether the mail
 * opened, opened shortened or did not open. The screen's status texts follow that result. System
 * facts become the platform name and device line used in the subject and body.
 */
#include "frame/about/feedback_ticket.h"

#include <QSet>
#include <QTest>
#include <QUrlQuery>

using namespace peld;

namespace {

// A fixed UTC instant, so references and date text do not depend on the machine's time zone.
const QDateTime openedAt(QDate(2026, 12, 1), QTime(14, 5, 42), Qt::UTC);
const SystemDescription windows10{"Windows", "Windows 10 (10.0.19045)"};

FeedbackTicket sampleTicket()
{
    // A seeded generator makes the random part of the reference the same on every run.
    QRandomGenerator random(7);
    FeedbackTicket ticket = FeedbackTicket::open(openedAt, windows10, random);
    ticket.type = TicketType::issue;
    // Blank lines and spaces around the text are trimmed in the body, but the inner line break
    // stays.
    ticket.details = "\n\n  The report shows £0.00.\nExpected 'total'.  \n\n";
    ticket.replyEmail = "  owner@example.com ";
    return ticket;
}

// The body of a mailto link as the mail program reads it.
QString decodedBody(const QString &link)
{
    // Takes the text after the first '?' and then after '&body='. This works only because the body
    // is the last parameter and any '&' inside it is sent as %26.
    const QString query = link.section(u'?', 1);
    const QString encoded = query.section(QLatin1String("&body="), 1);
    return QUrl::fromPercentEncoding(encoded.toLatin1());
}

} // namespace

class TestFeedbackTicket : public QObject {
    Q_OBJECT
private slots:
    void writesTheReference()
    {
        QRandomGenerator random(42);
        QSet<QString> seen;
        // The reference uses the UTC minute, so this UTC+1 local time must still yield the UTC
        // hour and minute.
        const QDateTime local = openedAt.toOffsetFromUtc(3600); // 15:05 at UTC+1
        for (int i = 0; i < 200; ++i) {
            const QString reference = ticketReference(local, random);
            QCOMPARE(reference.size(), 17);
            // Twelve digits of year, month, day, hour and minute, a hyphen, then four characters
            // from an alphabet that has no I, O, 0 or 1.
            QCOMPARE(reference.left(13), QStringLiteral("202612011405-"));
            for (const QChar c : reference.mid(13))
                QVERIFY2(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789").contains(c), qPrintable(reference));
            seen.insert(reference);
        }
        // 32 symbols in four places give 1,048,576 suffixes, so 200 draws should rarely collide;
        // the bound allows a few.
        QVERIFY(seen.size() > 190); // same minute, only the random part differs
        QCOMPARE(ticketDateText(local), QStringLiteral("2026-12-01 14:05 UTC"));
    }

    void writesSubjectAndBody()
    {
        const FeedbackTicket ticket = sampleTicket();
        const QString ref = ticket.reference;
        // The subject joins the version tag, the platform, the type label and the reference with '
        // - '. A placeholder stands in for the type when none is chosen.
        QCOMPARE(ticketSubject("Windows", ref, std::nullopt), "[PELD 0.46.0] Windows - (choose a type) - " + ref);
        QCOMPARE(ticketSubject("Linux", ref, TicketType::feature), "[PELD 0.46.0] Linux - Feature request - " + ref);
        QCOMPARE(ticket.subject(), "[PELD 0.46.0] Windows - Issue report - " + ref);
        QCOMPARE(ticket.body(), "Reference: " + ref + "\n"
                                "Ticket date: 2026-12-01 14:05 UTC\n"
                                "Type: Issue report\n"
                                "PELD version: 0.46.0\n"
                                "Database: v15, sync format 6\n"
                                "Device: Windows 10 (10.0.19045)\n"
                                "Reply to: owner@example.com\n"
                                "\n"
                                "Details:\n"
                                "The report shows £0.00.\nExpected 'total'.");
        QCOMPARE(ticket.copyText(), "To: " + supportAddress() + "\nSubject: " + ticket.subject() + "\n\n" + ticket.body());

        // With no type and whitespace-only text, the body shows placeholders and still ends
        // without a trailing line break.
        const QString blank = ticketBody("x", "d", ref, "   ", std::nullopt, openedAt);
        QVERIFY(blank.contains(QLatin1String("\nType: (not chosen)\n")));
        QVERIFY(blank.contains(QLatin1String("\nReply to: (not given)\n")));
        QVERIFY(!blank.endsWith(u'\n'));
    }

    void encodesTheMailLink()
    {
        const QString body = QString::fromUtf8("a b\r\nc\nd£é-_.!~*'()&=?#+%/😀");
        const QString link = feedbackMailto(body, "[PELD 0.46.0] x");
        // Spaces become %20 rather than '+', and both line endings become %0D%0A. Non-ASCII text
        // becomes percent-encoded UTF-8 and -_.!~*'() stay literal. & = ? # + % / are escaped so
        // they cannot end the body or start a new parameter.
        QCOMPARE(link, "mailto:" + supportAddress()
                           + "?subject=%5BPELD%200.46.0%5D%20x"
                             "&body=a%20b%0D%0Ac%0D%0Ad%C2%A3%C3%A9-_.!~*'()%26%3D%3F%23%2B%25%2F%F0%9F%98%80");
        // Decoding gives back the text, except that the lone LF returns as CRLF.
        QCOMPARE(decodedBody(link), QString::fromUtf8("a b\r\nc\r\nd£é-_.!~*'()&=?#+%/😀"));
    }

    void sendsTheWholeTicketWhenItFits()
    {
        const FeedbackTicket ticket = sampleTicket();
        const FeedbackMail mail = ticket.mail();
        QVERIFY(mail.fits);
        QVERIFY(!mail.detailsShortened);
        QCOMPARE(mail.link, feedbackMailto(ticket.body(), ticket.subject()));
        QString expectedBody = ticket.body();
        // The link carries CRLF line endings, so the expected body is converted the same way
        // before comparing.
        expectedBody.replace(u'\n', QLatin1String("\r\n"));
        QCOMPARE(decodedBody(mail.link), expectedBody);
    }

    // Each row is 1000 UTF-16 units that grow by different amounts when encoded. A space becomes 3
    // characters and the accented letter 6. Each emoji pair becomes 12, and each line break 6
    // because it turns into CRLF.
    void cutsLongDetailsToFit_data()
    {
        QTest::addColumn<QString>("details");
        QTest::newRow("spaces") << QStringLiteral("x ").repeated(500);
        QTest::newRow("accented") << QString(1000, QChar(0xe9));
        QTest::newRow("emoji pairs") << QString::fromUtf8("😀").repeated(500);
        QTest::newRow("line breaks") << QStringLiteral("line\n").repeated(200);
    }
    void cutsLongDetailsToFit()
    {
        QFETCH(QString, details);
        FeedbackTicket ticket = sampleTicket();
        ticket.details = details;
        const FeedbackMail mail = ticket.mail();
        QVERIFY(mail.fits);
        QVERIFY(mail.detailsShortened);
        QVERIFY(mail.link.size() <= maxMailtoLength);
        // The lower bound shows the cut keeps nearly as much of the details as fits, rather than
        // dropping them in large steps.
        QVERIFY(mail.link.size() > maxMailtoLength - 100); // kept as much as fits
        const QString body = decodedBody(mail.link);
        QVERIFY(body.contains(QLatin1String("Use \"Copy to clipboard\" in PELD for the full text.")));
        QVERIFY(body.startsWith("Reference: " + ticket.reference + "\r\n"));
        // The kept details run from the Details line to the bracketed note that follows the cut.
        const QString kept = body.section(QLatin1String("Details:\r\n"), 1).section(QLatin1String("\r\n["), 0, 0);
        QVERIFY(!kept.isEmpty());
        // The kept part must be an unchanged prefix of the full details once line endings match
        // the link's CRLF.
        QVERIFY(details.replace(u'\n', QLatin1String("\r\n")).startsWith(kept));
        // The cut must not fall between the two halves of a surrogate pair, which would leave an
        // unpaired half in the encoded link.
        QVERIFY(!kept.back().isHighSurrogate());

        int openedWith = 0;
        // The opener counts its calls and accepts only a mailto URL within the limit; one call
        // means the shortened link was the one tried.
        const MailOpenResult result = openFeedbackMail(ticket, [&](const QUrl &url) {
            ++openedWith;
            return url.scheme() == QLatin1String("mailto") && url.toEncoded().size() <= maxMailtoLength;
        });
        QCOMPARE(result, MailOpenResult::openedShortened);
        QCOMPARE(openedWith, 1);
    }

    void opensOnlyWhatCanWork()
    {
        FeedbackTicket ticket = sampleTicket();
        QString opened;
        const auto opener = [&](const QUrl &url) {
            opened = QString::fromLatin1(url.toEncoded());
            return true;
        };
        QCOMPARE(openFeedbackMail(ticket, opener), MailOpenResult::opened);
        QCOMPARE(opened, ticket.mail().link);

        // An opener that refuses and one that throws both end as notOpened, so the exception does
        // not escape openFeedbackMail.
        QCOMPARE(openFeedbackMail(ticket, [](const QUrl &) { return false; }), MailOpenResult::notOpened);
        QCOMPARE(openFeedbackMail(ticket, [](const QUrl &) -> bool { throw std::runtime_error("no"); }),
                 MailOpenResult::notOpened);

        // A reply address this long cannot fit even when the details are shortened, so the mail
        // does not fit and the opener must not be called.
        ticket.replyEmail = QString(3000, u'a') + "@example.com";
        opened.clear();
        QVERIFY(!ticket.mail().fits);
        QCOMPARE(openFeedbackMail(ticket, opener), MailOpenResult::notOpened);
        QVERIFY(opened.isEmpty());
    }

    void namesTheSystemItRunsOn_data()
    {
        QTest::addColumn<QStringList>("facts"); // type, version, pretty name, kernel type, kernel version
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("device");
        // Windows and macOS devices are named from the type and version, with the kernel version
        // in brackets for Windows. Linux uses the pretty name, or just 'Linux' when it is unknown,
        // followed by the kernel version.
        QTest::newRow("windows") << QStringList{"windows", "10", "Windows 10 Version 22H2", "winnt", "10.0.19045"}
                                 << "Windows" << "Windows 10 (10.0.19045)";
        QTest::newRow("macos") << QStringList{"macos", "14.2", "macOS Sonoma (14.2)", "darwin", "23.2.0"}
                               << "macOS" << "macOS 14.2";
        QTest::newRow("debian") << QStringList{"debian", "12", "Debian GNU/Linux 12 (bookworm)", "linux", "6.1.0-18-amd64"}
                                << "Linux" << "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64";
        QTest::newRow("unknown linux") << QStringList{"unknown", "unknown", "unknown", "linux", "6.1.0"}
                                       << "Linux" << "Linux, kernel 6.1.0";
    }
    void namesTheSystemItRunsOn()
    {
        QFETCH(QStringList, facts);
        QFETCH(QString, platform);
        QFETCH(QString, device);
        const SystemDescription described = describeSystem({facts[0], facts[1], facts[2], facts[3], facts[4]});
        QCOMPARE(described.platformName, platform);
        QCOMPARE(described.deviceText, device);
    }

    void describesThisMachineTruthfully()
    {
        // Uses the real facts of the machine running the test, so only properties that hold on any
        // system are checked.
        const SystemDescription here = describeSystem(SystemFacts::current());
        QVERIFY(!here.platformName.isEmpty());
        QVERIFY(!here.deviceText.isEmpty());
#ifndef Q_OS_WIN
        QVERIFY(!here.platformName.contains(QLatin1String("Windows")));
        QVERIFY(!here.deviceText.contains(QLatin1String("Windows")));
#endif
    }

    void givesTheScreenItsTexts()
    {
        // Validators return no value for acceptable input and the message to show otherwise;
        // whitespace-only details count as empty.
        QCOMPARE(validateTicketType(std::nullopt), QStringLiteral("Please choose Feature request or Issue report"));
        QCOMPARE(validateTicketType(TicketType::feature), std::nullopt);
        QCOMPARE(validateFeedbackDetails(" \n\t "), QStringLiteral("Please describe it"));
        QCOMPARE(validateFeedbackDetails(" x "), std::nullopt);
        QCOMPARE(feedbackDetailsHint(TicketType::issue), QStringLiteral("What happened, and what did you expect? Which screen?"));
        QCOMPARE(feedbackDetailsHint(TicketType::feature), QStringLiteral("What would you like PELD to do?"));
        // Without a type the hint falls back to the feature-request wording.
        QCOMPARE(feedbackDetailsHint(std::nullopt), QStringLiteral("What would you like PELD to do?"));
        QCOMPARE(feedbackCopiedStatus(), "Copied. Paste it into an email to " + supportAddress() + " and send it.");
        QCOMPARE(feedbackMailStatus(MailOpenResult::opened, "R-1"),
                 QStringLiteral("Your email app should now be open with the message filled in. Press Send there. "
                                "PELD cannot tell whether it was sent, so keep the reference R-1."));
        QCOMPARE(feedbackMailStatus(MailOpenResult::notOpened, "R-1"),
                 "No email app responded. Use \"Copy to clipboard\" and paste the text into an email to "
                     + supportAddress() + ".");
        const QString shortened = feedbackMailStatus(MailOpenResult::openedShortened, "R-1");
        QVERIFY(shortened.contains(QLatin1String("cut short")));
        QVERIFY(shortened.contains(QLatin1String("\"Copy to clipboard\"")));
        QVERIFY(shortened.endsWith(QLatin1String("keep the reference R-1.")));
        QVERIFY(feedbackExplanation().startsWith("This opens an email to " + supportAddress() + " in your own email app"));
        QVERIFY(supportAddress().contains(u'@'));
    }
};

QTEST_GUILESS_MAIN(TestFeedbackTicket)
#include "tst_feedback_ticket.moc"
