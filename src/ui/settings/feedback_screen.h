#pragma once

#include "frame/about/feedback_ticket.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/open_address.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace peld {

class Clock;
class SettingDropdown;

// "Request a feature / report an issue": composes a ticket and opens it in the owner's
// mail program or puts it on the clipboard. The reference and the ticket date are fixed
// when the screen opens; nothing is stored.
class FeedbackScreen : public QWidget {
    Q_OBJECT

public:
    // `openMail` hands the mail link to the mail program.
    FeedbackScreen(const Clock &clock, OpenAddress openMail, QWidget *parent = nullptr);

    const FeedbackTicket &ticket() const { return ticket_; }

    // Both buttons' checks: shows the messages and scrolls to the first problem; true
    // when the ticket may be sent.
    bool check();
    // "Copy to clipboard".
    void copy();
    // "Open in my email app".
    void openEmail();

    SettingDropdown *typeChoice() const { return typeChoice_; }
    QPlainTextEdit *detailsField() const { return details_; }
    QLineEdit *emailField() const { return email_; }
    QLabel *typeLabel() const { return typeLabel_; }
    ErrorLine *typeMessage() const { return typeMessage_; }
    ErrorLine *detailsMessage() const { return detailsMessage_; }
    ErrorLine *emailMessage() const { return emailMessage_; }
    QLabel *subjectLabel() const { return subject_; }
    QLabel *statusLabel() const { return status_; }
    QPushButton *openButton() const { return openButton_; }
    QPushButton *copyButton() const { return copyButton_; }
    // What the last check scrolled into view (the type label or the details field).
    QWidget *scrolledTo() const { return scrolledTo_; }

private:
    // "What is it?": a feature or an issue.
    void addTypeChoice(QVBoxLayout *column);
    // The details with their counter, cut at the longest allowed.
    void addDetails(QVBoxLayout *column);
    // The address for a reply.
    void addEmail(QVBoxLayout *column);
    // What the ticket says about itself and the system, and the email subject.
    void addFacts(QVBoxLayout *column);
    // "Open in my email app", "Copy to clipboard" and the line saying how it went.
    void addActions(QVBoxLayout *column);
    void chooseType(std::optional<TicketType> type);
    void takeTexts();
    void showStatus(const QString &text);
    void scrollTo(QWidget *target);

    OpenAddress openMail_;
    FeedbackTicket ticket_;
    QScrollArea *scroll_;
    SettingDropdown *typeChoice_;
    QPlainTextEdit *details_;
    QLineEdit *email_;
    QLabel *typeLabel_;
    ErrorLine *typeMessage_;
    ErrorLine *detailsMessage_;
    ErrorLine *emailMessage_;
    QLabel *counter_;
    QLabel *subject_;
    QLabel *status_;
    QPushButton *openButton_;
    QPushButton *copyButton_;
    QPointer<QWidget> scrolledTo_;
};

} // namespace peld
