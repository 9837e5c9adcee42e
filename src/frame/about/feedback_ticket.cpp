/*
 * Builds the feedback email that the owner sends from their own mail app. FeedbackTicket::open
 * fixes the UTC instant, a random reference and the system description. The type, details and
 * reply address are further fields on the ticket. subject, body, copyText and mail all render from
 * these fields through the free ticket functions. mail fits the message into a mailto link of
 * limited length, cutting the details short when needed. openFeedbackMail hands that link to a
 * caller-supplied opener and reports a MailOpenResult, which feedbackMailStatus words for the
 * owner. The validate functions return a message to show, or nothing when the field is acceptable.
 */
#include "frame/about/feedback_ticket.h"

#include "build_config.h"
#include "core/app_version.h"
#include "store/email_check.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QSysInfo>

namespace peld {

Q_LOGGING_CATEGORY(lcFeedback, "peld.feedback")

namespace {

// 32 letters and digits with no I, O, 0 or 1; each of the four reference characters is drawn from
// it.
constexpr char referenceAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr char copyButton[] = "\"Copy to clipboard\"";

QString percentEncoded(const QString &text)
{
    // Characters in this list stay as they are, as do the unreserved ones QUrl never encodes;
    // everything else, spaces and newlines included, becomes %XX over UTF-8.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

QString withCrLf(QString text)
{
    // Line breaks are first collapsed to LF, so existing CRLF pairs do not become CR CR LF in the
    // next step.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

// The first `length` characters, never splitting a surrogate pair.
QString prefixOf(const QString &text, qsizetype length)
{
    // Dropping a high surrogate left at the cut keeps the prefix valid UTF-16, so the prefix can
    // end one character shorter than asked.
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString shortenedDetails(const QString &details, qsizetype length)
{
    const QString kept = prefixOf(details, length).trimmed();
    const QString note = QStringLiteral("[Cut short to fit the email link. Use %1 in PELD for the full text.]")
                             .arg(QLatin1String(copyButton));
    // With length 0 only the note remains, which is what mail tries first to see whether anything
    // fits.
    return kept.isEmpty() ? note : kept + QLatin1String("\n") + note;
}

} // namespace

QString ticketTypeLabel(TicketType type)
{
    return type == TicketType::feature ? QStringLiteral("Feature request") : QStringLiteral("Issue report");
}

QString supportAddress() { return QString::fromUtf8(build::supportEmail); }

QString ticketReference(const QDateTime &instant, QRandomGenerator &random)
{
    // References take the form yyyyMMddHHmm-XXXX in UTC, so two tickets opened in the same minute
    // differ only in the random part.
    QString reference = instant.toUTC().toString(QStringLiteral("yyyyMMddHHmm")) + u'-';
    // sizeof counts the terminating null, hence the minus one.
    const int alphabetSize = int(sizeof(referenceAlphabet) - 1);
    for (int i = 0; i < 4; ++i)
        reference += QLatin1Char(referenceAlphabet[random.bounded(alphabetSize)]);
    return reference;
}

QString ticketDateText(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1String(" UTC");
}

QString ticketSubject(const QString &platformName, const QString &reference, std::optional<TicketType> type)
{
    const QString label = type ? ticketTypeLabel(*type) : QStringLiteral("(choose a type)");
    return QStringLiteral("[PELD %1] %2 - %3 - %4").arg(appVersion(), platformName, label, reference);
}

QString ticketBody(const QString &details, const QString &device, const QString &reference,
                   const QString &replyEmail, std::optional<TicketType> type, const QDateTime &instant)
{
    const QString reply = replyEmail.trimmed();
    // The details are trimmed here, so leading or trailing blank lines never reach the email; the
    // empty entry separates the header lines from the details.
    const QStringList lines = {
        QStringLiteral("Reference: ") + reference,
        QStringLiteral("Ticket date: ") + ticketDateText(instant),
        QStringLiteral("Type: ") + (type ? ticketTypeLabel(*type) : QStringLiteral("(not chosen)")),
        QStringLiteral("PELD version: ") + appVersion(),
        QStringLiteral("Database: v15, sync format 6"),
        QStringLiteral("Device: ") + device,
        QStringLiteral("Reply to: ") + (reply.isEmpty() ? QStringLiteral("(not given)") : reply),
        QString(),
        QStringLiteral("Details:"),
        details.trimmed(),
    };
    return lines.join(u'\n');
}

QString ticketCopyText(const QString &body, const QString &subject)
{
    return QStringLiteral("To: ") + supportAddress() + QLatin1String("\nSubject: ") + subject
           + QLatin1String("\n\n") + body;
}

QString feedbackMailto(const QString &body, const QString &subject)
{
    return QStringLiteral("mailto:") + supportAddress() + QLatin1String("?subject=") + percentEncoded(subject)
           + QLatin1String("&body=") + percentEncoded(withCrLf(body));
}

SystemFacts SystemFacts::current()
{
    return {QSysInfo::productType(), QSysInfo::productVersion(), QSysInfo::prettyProductName(),
            QSysInfo::kernelType(), QSysInfo::kernelVersion()};
}

SystemDescription describeSystem(const SystemFacts &facts)
{
    // A missing or literal "unknown" product version falls back to the kernel version, and Windows
    // then leaves out the bracketed kernel version so it is not printed twice.
    const bool knownVersion = !facts.productVersion.isEmpty() && facts.productVersion != QLatin1String("unknown");
    const QString version = knownVersion ? facts.productVersion : facts.kernelVersion;
    if (facts.productType == QLatin1String("windows")) {
        QString device = QStringLiteral("Windows ") + version;
        if (knownVersion && !facts.kernelVersion.isEmpty())
            device += QStringLiteral(" (%1)").arg(facts.kernelVersion);
        return {QStringLiteral("Windows"), device};
    }
    if (facts.productType == QLatin1String("macos") || facts.productType == QLatin1String("osx"))
        return {QStringLiteral("macOS"), QStringLiteral("macOS ") + version};
    // Anything that is neither Windows nor macOS is named by its kernel type, with linux shown as
    // Linux.
    const QString platform = facts.kernelType == QLatin1String("linux") ? QStringLiteral("Linux")
                             : !facts.kernelType.isEmpty()               ? facts.kernelType
                                                                         : QStringLiteral("Unknown system");
    QString device = facts.prettyProductName.isEmpty() || facts.prettyProductName == QLatin1String("unknown")
                         ? platform
                         : facts.prettyProductName;
    if (!facts.kernelVersion.isEmpty())
        device += QStringLiteral(", kernel ") + facts.kernelVersion;
    return {platform, device};
}

FeedbackTicket FeedbackTicket::open(const QDateTime &openedAt, const SystemDescription &system,
                                    QRandomGenerator &random)
{
    FeedbackTicket ticket;
    // Stored in UTC, so the reference, the ticket date text and the body all show the same
    // instant.
    ticket.openedAt = openedAt.toUTC();
    ticket.reference = ticketReference(ticket.openedAt, random);
    ticket.system = system;
    return ticket;
}

QString FeedbackTicket::subject() const { return ticketSubject(system.platformName, reference, type); }

QString FeedbackTicket::body() const
{
    return ticketBody(details, system.deviceText, reference, replyEmail, type, openedAt);
}

QString FeedbackTicket::copyText() const { return ticketCopyText(body(), subject()); }

FeedbackMail FeedbackTicket::mail(qsizetype maxLength) const
{
    const QString subjectText = subject();
    // The body is rendered from its parts rather than through body(), so the details can be
    // swapped for a shortened version while every other line stays the same.
    const auto linkWith = [&](const QString &detailsText) {
        return feedbackMailto(ticketBody(detailsText, system.deviceText, reference, replyEmail, type, openedAt),
                              subjectText);
    };
    const QString full = linkWith(details);
    if (full.size() <= maxLength)
        return {full, false, true};

    // The link grows with every character of the details kept: find the longest prefix
    // that still fits.
    const QString trimmed = details.trimmed();
    qsizetype low = 0;
    qsizetype high = trimmed.size();
    // If even the note alone does not fit, no link is produced and the result says it does not
    // fit, which openFeedbackMail turns into notOpened.
    if (linkWith(shortenedDetails(trimmed, 0)).size() > maxLength) {
        qCDebug(lcFeedback) << "feedback mail does not fit even without details";
        return {QString(), true, false};
    }
    // low always holds a length known to fit and high the longest that might; mid rounds up so the
    // loop still moves when they are one apart. Example: with 10 characters and up to 6 fitting,
    // mids 5, 8, 6 and 7 settle low at 6. This relies on the link never getting shorter as more
    // characters are kept.
    while (low < high) {
        const qsizetype mid = low + (high - low + 1) / 2;
        if (linkWith(shortenedDetails(trimmed, mid)).size() <= maxLength)
            low = mid;
        else
            high = mid - 1;
    }
    return {linkWith(shortenedDetails(trimmed, low)), true, true};
}

MailOpenResult openFeedbackMail(const FeedbackTicket &ticket, const std::function<bool(const QUrl &)> &openLink,
                                qsizetype maxLength)
{
    try {
        const FeedbackMail mail = ticket.mail(maxLength);
        if (!mail.fits)
            return MailOpenResult::notOpened;
        // An invalid URL, an opener reporting failure and any exception thrown while building the
        // mail all give notOpened.
        const QUrl url = QUrl::fromEncoded(mail.link.toLatin1(), QUrl::StrictMode);
        if (!url.isValid() || !openLink(url))
            return MailOpenResult::notOpened;
        return mail.detailsShortened ? MailOpenResult::openedShortened : MailOpenResult::opened;
    } catch (const std::exception &e) {
        qCDebug(lcFeedback) << "could not open the feedback mail:" << e.what();
        return MailOpenResult::notOpened;
    }
}

QString feedbackExplanation()
{
    return QStringLiteral("This opens an email to ") + supportAddress()
           + QLatin1String(" in your own email app for you to check and send. PELD sends nothing itself and "
                           "never includes your vehicle data. Please manually attach any relevant screenshots "
                           "to the email before sending, and hide anything private.");
}

QString feedbackDetailsHint(std::optional<TicketType> type)
{
    // With no type chosen the feature wording is used, since only issue is tested.
    return type == TicketType::issue ? QStringLiteral("What happened, and what did you expect? Which screen?")
                                     : QStringLiteral("What would you like PELD to do?");
}

QString feedbackCopiedStatus()
{
    return QStringLiteral("Copied. Paste it into an email to ") + supportAddress() + QLatin1String(" and send it.");
}

QString feedbackMailStatus(MailOpenResult result, const QString &reference)
{
    switch (result) {
    case MailOpenResult::opened:
        return QStringLiteral("Your email app should now be open with the message filled in. Press Send there. "
                              "PELD cannot tell whether it was sent, so keep the reference ")
               + reference + u'.';
    case MailOpenResult::openedShortened:
        return QStringLiteral("Your email app should now be open with the message filled in, but the details "
                              "were too long for an email link and were cut short. Press Send there, or use %1 "
                              "and paste the full text into an email to %2 instead. PELD cannot tell whether it "
                              "was sent, so keep the reference ")
                   .arg(QLatin1String(copyButton), supportAddress())
               + reference + u'.';
    case MailOpenResult::notOpened:
        break;
    }
    return QStringLiteral("No email app responded. Use %1 and paste the text into an email to %2.")
        .arg(QLatin1String(copyButton), supportAddress());
}

std::optional<QString> validateTicketType(std::optional<TicketType> type)
{
    if (type)
        return std::nullopt;
    return QStringLiteral("Please choose Feature request or Issue report");
}

std::optional<QString> validateFeedbackDetails(const QString &details)
{
    if (!details.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("Please describe it");
}

std::optional<QString> validateReplyEmail(const QString &email)
{
    // An empty reply address is accepted; only a non-empty one is checked.
    if (email.trimmed().isEmpty() || isPlausibleEmail(email))
        return std::nullopt;
    return QStringLiteral("That does not look like an email address");
}

} // namespace peld
