#pragma once

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace peld {

enum class TicketType { feature, issue };

// "Feature request" or "Issue report".
QString ticketTypeLabel(TicketType type);

// The mail address that tickets go to (a setting of the build).
QString supportAddress();

// "YYYYMMDDHHmm-XXXX": the instant in UTC and four random characters without the
// look-alikes I, O, 0 and 1. `random` must be cryptographically secure outside tests.
QString ticketReference(const QDateTime &instant, QRandomGenerator &random = *QRandomGenerator::system());
// "2026-12-01 14:05 UTC".
QString ticketDateText(const QDateTime &instant);
QString ticketSubject(const QString &platformName, const QString &reference, std::optional<TicketType> type);
// Ten lines joined with a line feed.
QString ticketBody(const QString &details, const QString &device, const QString &reference,
                   const QString &replyEmail, std::optional<TicketType> type, const QDateTime &instant);
QString ticketCopyText(const QString &body, const QString &subject);
// "mailto:" the support address with the subject and the body (line breaks as CR LF)
// percent-encoded.
QString feedbackMailto(const QString &body, const QString &subject);

// The operating system a ticket names: a short platform name for the subject and a
// longer device text with its version.
struct SystemFacts {
    QString productType;
    QString productVersion;
    QString prettyProductName;
    QString kernelType;
    QString kernelVersion;

    // What QSysInfo reports for the running system.
    static SystemFacts current();
};
struct SystemDescription {
    QString platformName;
    QString deviceText;
};
SystemDescription describeSystem(const SystemFacts &facts);

// Mail links longer than this are not opened reliably by mail programs.
inline constexpr qsizetype maxMailtoLength = 2000;

// A feedback mail link that fits `maxMailtoLength`. When the whole ticket does not fit,
// the details are cut short (and say so); `fits` is false only when even the ticket
// without details is too long.
struct FeedbackMail {
    QString link;
    bool detailsShortened = false;
    bool fits = true;
};

// One ticket as the feedback screen holds it: fixed reference and opening time, and the
// owner's current choices.
struct FeedbackTicket {
    QDateTime openedAt;
    QString reference;
    SystemDescription system;
    std::optional<TicketType> type;
    QString details;
    QString replyEmail;

    // A new ticket opened at `openedAt` on the running system.
    static FeedbackTicket open(const QDateTime &openedAt, const SystemDescription &system,
                               QRandomGenerator &random = *QRandomGenerator::system());

    QString subject() const;
    QString body() const;
    QString copyText() const;
    FeedbackMail mail(qsizetype maxLength = maxMailtoLength) const;
};

// How opening the mail draft went.
enum class MailOpenResult { opened, openedShortened, notOpened };

// Builds the ticket's link and hands it to `openLink` (which answers whether the mail
// program took it). Any failure on the way counts as not opened.
MailOpenResult openFeedbackMail(const FeedbackTicket &ticket, const std::function<bool(const QUrl &)> &openLink,
                                qsizetype maxLength = maxMailtoLength);

// The feedback screen's texts.
QString feedbackExplanation();
QString feedbackDetailsHint(std::optional<TicketType> type);
QString feedbackCopiedStatus();
QString feedbackMailStatus(MailOpenResult result, const QString &reference);

// The screen's checks: nothing when acceptable, the message to show otherwise.
std::optional<QString> validateTicketType(std::optional<TicketType> type);
std::optional<QString> validateFeedbackDetails(const QString &details);
// Blank is fine (no reply wanted); anything else must look like a mail address.
std::optional<QString> validateReplyEmail(const QString &email);

} // namespace peld
