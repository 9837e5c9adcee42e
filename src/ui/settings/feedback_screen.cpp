/*
 * Builds the feedback form as a scrolling column under an app bar and keeps one FeedbackTicket in
 * step with it. The ticket is made once in the constructor from the clock's current UTC time and a
 * description of the system, so its reference, date and device line stay fixed while the screen
 * lives. Choosing a type writes straight into the ticket. The details and email are copied in only
 * by check(), which both buttons run before copying the ticket's text or handing it to the mail
 * opener. A failed check shows the field messages, speaks the first one and scrolls to the
 * problem.
 */
#include "ui/settings/feedback_screen.h"

#include "core/app_version.h"
#include "core/clock.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/app_bar.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/centred_column.h"
#include "ui/common/icons.h"
#include "ui/common/setting_dropdown.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace peld {

namespace {

// Upper limit on the details, counted in UTF-16 code units as QString::size() counts them; the
// text-changed handler cuts anything longer, and the counter shows this as its denominator.
constexpr int maxDetailsLength = 1000;

// A paragraph whose text can be selected by mouse or keyboard, so the fact values, the subject and
// the status can be copied by hand.
QLabel *selectableLabel(const QString &text)
{
    QLabel *label = paragraph(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// A message under a field, hidden while there is none.
void showMessage(ErrorLine *line, const std::optional<QString> &message)
{
    // std::nullopt reaches describe() as an empty string, which is how this helper clears a
    // message.
    line->describe(message.value_or(QString()));
}

} // namespace

FeedbackScreen::FeedbackScreen(const Clock &clock, OpenAddress openMail, QWidget *parent)
    : QWidget(parent), openMail_(std::move(openMail)),
      ticket_(FeedbackTicket::open(clock.nowUtc(), describeSystem(SystemFacts::current())))
{
    setObjectName(QStringLiteral("feedbackScreen"));
    // Only the scroll area goes into the layout, with stretch 1 so it takes the height left under
    // the app bar; the centred column caps the content at 640 wide.
    QVBoxLayout *layout = underAppBar(this, new AppBar(tr("Request a feature / report an issue")));
    CentredColumn body = makeCentredColumn(640);
    scroll_ = body.scrollArea;
    layout->addWidget(scroll_, 1);
    QVBoxLayout *column = body.column;

    column->addWidget(paragraph(feedbackExplanation()));

    // These calls run in display order, and each stores widgets that later code uses; chooseType()
    // needs subject_ from addFacts(), which is safe because it only runs from a later dropdown
    // choice.
    addTypeChoice(column);
    addDetails(column);
    addEmail(column);
    addFacts(column);
    addActions(column);
    column->addStretch();
}

void FeedbackScreen::addTypeChoice(QVBoxLayout *column)
{
    typeLabel_ = paragraph(tr("What is it? *"), "title");
    column->addWidget(typeLabel_);
    // Starts on an invalid QVariant, so no type is chosen and the prompt shows; each item carries
    // its TicketType as an int.
    typeChoice_ = new SettingDropdown(
        QVariant(),
        {{int(TicketType::feature), ticketTypeLabel(TicketType::feature)},
         {int(TicketType::issue), ticketTypeLabel(TicketType::issue)}},
        [this](const QVariant &value) {
            // Ignores the invalid value of the empty choice, so the ticket's type is only ever set
            // to one of the two items.
            if (value.isValid())
                chooseType(TicketType(value.toInt()));
        },
        tr("Select an option"));
    // Ties the visible label to the dropdown; the error line below is built on the dropdown, so a
    // type message belongs to that field.
    typeChoice_->setLabel(typeLabel_->text(), typeLabel_);
    column->addWidget(typeChoice_, 0, Qt::AlignLeft);
    typeMessage_ = new ErrorLine(typeChoice_);
    column->addWidget(typeMessage_);
}

void FeedbackScreen::addDetails(QVBoxLayout *column)
{
    column->addWidget(paragraph(tr("Details *"), "title"));
    details_ = new QPlainTextEdit;
    // Until a type is chosen the hint is the one for no type; chooseType() swaps it.
    details_->setPlaceholderText(feedbackDetailsHint(std::nullopt));
    details_->setTabChangesFocus(true);
    details_->setAccessibleName(tr("Details"));
    capitaliseAsTyped(details_, Capitals::sentences);
    const int line = details_->fontMetrics().lineSpacing();
    // Between four and eight lines of text plus 16 pixels: with a line spacing of 20 that is 96 to
    // 176 pixels.
    details_->setMinimumHeight(4 * line + 16);
    details_->setMaximumHeight(8 * line + 16);
    column->addWidget(details_);
    counter_ = paragraph(QStringLiteral("0/%1").arg(maxDetailsLength), "secondary");
    counter_->setAlignment(Qt::AlignRight);
    column->addWidget(counter_);
    detailsMessage_ = new ErrorLine(details_);
    column->addWidget(detailsMessage_);
    connect(details_, &QPlainTextEdit::textChanged, this, [this] {
        QString text = details_->toPlainText();
        if (text.size() > maxDetailsLength) {
            // Example: pasting 1005 characters keeps the first 1000; if the 1000th is the first
            // half of a surrogate pair it goes too, leaving 999 and no half character.
            text.truncate(maxDetailsLength);
            if (text.back().isHighSurrogate())
                text.chop(1);
            // Blocking signals stops setPlainText() from firing textChanged back into this
            // handler; the cursor is then moved back to the end of the text.
            const QSignalBlocker blocker(details_);
            details_->setPlainText(text);
            details_->moveCursor(QTextCursor::End);
        }
        // Shows the kept length, so right after a cut it reads 999/1000 or 1000/1000.
        counter_->setText(QStringLiteral("%1/%2").arg(text.size()).arg(maxDetailsLength));
    });
}

void FeedbackScreen::addEmail(QVBoxLayout *column)
{
    column->addWidget(paragraph(tr("Your email for a reply (optional)"), "title"));
    email_ = new QLineEdit;
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    email_->setAccessibleName(tr("Your email for a reply (optional)"));
    column->addWidget(email_);
    emailMessage_ = new ErrorLine(email_);
    column->addWidget(emailMessage_);
}

void FeedbackScreen::addFacts(QVBoxLayout *column)
{
    column->addWidget(paragraph(tr("Added automatically"), "heading"));
    auto *facts = new QGridLayout;
    // Labels sit in a column at least 120 pixels wide, and the values take the remaining width.
    facts->setColumnMinimumWidth(0, 120);
    facts->setColumnStretch(1, 1);
    // Reference, date and device come from the ticket fixed in the constructor; the database line
    // is fixed text.
    const QList<std::pair<QString, QString>> rows = {
        {tr("Reference"), ticket_.reference},
        {tr("Ticket date"), ticketDateText(ticket_.openedAt)},
        {tr("PELD version"), appVersion()},
        {tr("Database"), QStringLiteral("v15, sync format 6")},
        {tr("Device"), ticket_.system.deviceText},
    };
    for (int i = 0; i < rows.size(); ++i) {
        facts->addWidget(paragraph(rows.at(i).first, "secondary"), i, 0, Qt::AlignTop);
        QLabel *value = selectableLabel(rows.at(i).second);
        value->setObjectName(QStringLiteral("fact"));
        facts->addWidget(value, i, 1, Qt::AlignTop);
    }
    column->addLayout(facts);

    column->addWidget(paragraph(tr("Email subject"), "heading"));
    // Set from the ticket now and set again by chooseType(), because the subject depends on the
    // type.
    subject_ = selectableLabel(ticket_.subject());
    column->addWidget(subject_);
}

void FeedbackScreen::addActions(QVBoxLayout *column)
{
    openButton_ = new QPushButton(tr("Open in my email app"));
    setVariant(openButton_, "filled");
    connect(openButton_, &QPushButton::clicked, this, &FeedbackScreen::openEmail);
    column->addWidget(openButton_);
    copyButton_ = new QPushButton(tr("Copy to clipboard"));
    setVariant(copyButton_, "outlined");
    // The icons read Theme::current() inside the callback given to followTheme: the on-primary
    // colour for the filled button, the primary colour for the outlined one.
    followTheme(this, [this] {
        openButton_->setIcon(materialIcon(QStringLiteral("mail"), Theme::current().onPrimary));
        copyButton_->setIcon(materialIcon(QStringLiteral("content_copy"), Theme::current().primary));
    });
    connect(copyButton_, &QPushButton::clicked, this, &FeedbackScreen::copy);
    column->addWidget(copyButton_);

    // Empty and hidden until showStatus() is given text.
    status_ = selectableLabel(QString());
    status_->setObjectName(QStringLiteral("feedbackStatus"));
    status_->hide();
    column->addWidget(status_);
}

// Keeps the ticket, the dropdown, the hint and the subject on one type, and clears any type
// message now that a type is set.
void FeedbackScreen::chooseType(std::optional<TicketType> type)
{
    ticket_.type = type;
    typeChoice_->setValue(type ? QVariant(int(*type)) : QVariant());
    showMessage(typeMessage_, std::nullopt);
    details_->setPlaceholderText(feedbackDetailsHint(type));
    subject_->setText(ticket_.subject());
}

// The fields are read only here, so the ticket holds whatever was typed at the last check.
void FeedbackScreen::takeTexts()
{
    ticket_.details = details_->toPlainText();
    ticket_.replyEmail = email_->text();
}

bool FeedbackScreen::check()
{
    takeTexts();
    const std::optional<QString> typeProblem = validateTicketType(ticket_.type);
    showMessage(typeMessage_, typeProblem);
    const std::optional<QString> detailsProblem = validateFeedbackDetails(ticket_.details);
    const std::optional<QString> emailProblem = validateReplyEmail(ticket_.replyEmail);
    showMessage(detailsMessage_, detailsProblem);
    showMessage(emailMessage_, emailProblem);
    // formValid covers only the details and the email; the return value needs the type as well.
    const bool formValid = !detailsProblem && !emailProblem;
    // The first problem is heard; each is read with its field.
    for (ErrorLine *line : {typeMessage_, detailsMessage_, emailMessage_}) {
        if (!line->error().isEmpty()) {
            line->say(line->error());
            break;
        }
    }
    // A type problem wins the scroll even when other fields are wrong; an email-only problem
    // scrolls to the details field.
    if (typeProblem)
        scrollTo(typeLabel_);
    else if (!formValid)
        scrollTo(details_);
    return !typeProblem && formValid;
}

void FeedbackScreen::copy()
{
    if (!check())
        return;
    QGuiApplication::clipboard()->setText(ticket_.copyText());
    showStatus(feedbackCopiedStatus());
}

void FeedbackScreen::openEmail()
{
    if (!check())
        return;
    // Hides the earlier status before the mail opener runs; the outcome's status then replaces it.
    showStatus(QString());
    const MailOpenResult result = openFeedbackMail(ticket_, openMail_);
    showStatus(feedbackMailStatus(result, ticket_.reference));
}

void FeedbackScreen::showStatus(const QString &text)
{
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

void FeedbackScreen::scrollTo(QWidget *target)
{
    // Recorded before the animation, so scrolledTo() names the target while the scroll is still
    // running; the QPointer clears itself if that widget is destroyed.
    scrolledTo_ = target;
    QWidget *content = scroll_->widget();
    QScrollBar *bar = scroll_->verticalScrollBar();
    // Puts the target a tenth of the viewport below the top: a target at y 900 in a 600-pixel
    // viewport gives 840, then clamped to the bar's range so targets near the end stop at the
    // maximum.
    const int top = target->mapTo(content, QPoint(0, 0)).y() - scroll_->viewport()->height() / 10;
    // Each call makes a new 250 ms animation, owned by this screen, that deletes itself when it
    // stops.
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(250);
    animation->setEndValue(qBound(bar->minimum(), top, bar->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace peld
