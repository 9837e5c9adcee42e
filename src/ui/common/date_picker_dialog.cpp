/*
 * A date dialog in which a line edit for typing the date and a calendar keep each other in step.
 * followTyping parses each edit and, when the day is in range, moves the calendar to it;
 * `following_` then stops followCalendar from rewriting the text being typed. followCalendar
 * writes a day picked on the calendar back into the line edit. OK, Enter on a day or activating
 * the calendar accepts, and selectedDate reads the calendar's selection.
 */
#include "ui/common/date_picker_dialog.h"

#include "frame/format/date_format.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/theme.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

DatePickerDialog::DatePickerDialog(const QString &title, QDate start, QDate first, QDate last, QWidget *parent)
    : QDialog(parent), typed_(new QLineEdit), calendar_(new QCalendarWidget), problem_(new ErrorLine(typed_)), ok_(nullptr)
{
    setObjectName(QStringLiteral("datePicker"));
    setWindowTitle(title);

    auto *typedLabel = new QLabel(tr("Type the date (%1) or pick it below").arg(format_.hint()));
    typedLabel->setTextFormat(Qt::PlainText);
    typedLabel->setWordWrap(true);
    typedLabel->setBuddy(typed_);
    typed_->setObjectName(QStringLiteral("typedDate"));
    typed_->setAccessibleName(tr("%1, as %2").arg(title, format_.hint()));
    typed_->setPlaceholderText(format_.hint());
    typed_->setInputMethodHints(Qt::ImhDate);
    problem_->setObjectName(QStringLiteral("typedDateProblem"));

    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setGridVisible(false);
    // The range is set before the start date, so the start is checked against it.
    calendar_->setMinimumDate(first);
    calendar_->setMaximumDate(last);
    calendar_->setSelectedDate(start);
    // The calendar's arrow buttons show only an icon.
    if (auto *previous = calendar_->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(tr("Previous month"));
    if (auto *next = calendar_->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(tr("Next month"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    // OK is the default button, so Enter accepts while it is enabled.
    ok_->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(typedLabel);
    layout->addWidget(typed_);
    layout->addWidget(problem_);
    layout->addWidget(calendar_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating a day (double-click or Enter in the grid) accepts directly.
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    // selectionChanged also fires from followTyping's setSelectedDate; the `following_` flag
    // handles that case.
    connect(calendar_, &QCalendarWidget::selectionChanged, this, &DatePickerDialog::followCalendar);
    // textEdited, unlike textChanged, is not emitted by followCalendar's setText, so the two slots
    // cannot loop.
    connect(typed_, &QLineEdit::textEdited, this, &DatePickerDialog::followTyping);
    connect(typed_, &QLineEdit::returnPressed, this, &DatePickerDialog::refuseTyping);

    // Fills the field with the start date and enables OK before the first edit.
    followCalendar();
    // Selected, so the first keystroke replaces the whole date.
    typed_->selectAll();
    typed_->setFocus(Qt::OtherFocusReason);
}

QDate DatePickerDialog::selectedDate() const { return calendar_->selectedDate(); }

void DatePickerDialog::followTyping()
{
    // The same last year goes to both parse and isShapedButNoDay, so the two checks agree on the
    // text.
    const int latestYear = calendar_->maximumDate().year();
    const QString typed = typed_->text().trimmed();
    const std::optional<QDate> day = format_.parse(typed, latestYear);
    // With the range 1 Jan 1950 to 1 Jan 2055, a parsed 2 Jan 2055 does not fit: the calendar
    // keeps its previous day and OK is disabled.
    const bool fits = day && *day >= calendar_->minimumDate() && *day <= calendar_->maximumDate();
    if (fits) {
        // Raised around the calendar move, so followCalendar returns without reformatting the
        // half-typed text.
        following_ = true;
        calendar_->setSelectedDate(*day);
        following_ = false;
    }
    ok_->setEnabled(fits);
    QString problem;
    // A text shaped like a date that names no real day gets the first message; any other text that
    // does not fit gets the range message.
    if (format_.isShapedButNoDay(typed, latestYear))
        problem = tr("%1 is not a date.").arg(typed);
    else if (!fits)
        problem = tr("Type a day between %1 and %2, as %3.")
                      .arg(formatDate(calendar_->minimumDate()), formatDate(calendar_->maximumDate()), format_.hint());
    // Said only when Enter is pressed on it: it follows each key typed.
    problem_->describe(fits ? QString() : problem);
}

void DatePickerDialog::refuseTyping()
{
    // Enter on a text that is no day: say why, where the owner is.
    if (!ok_->isEnabled())
        problem_->say(problem_->error());
}

void DatePickerDialog::followCalendar()
{
    if (following_)
        return;
    // Writes the selected day in the typed format; every calendar day lies in range, so OK is
    // enabled and the problem cleared.
    typed_->setText(format_.text(calendar_->selectedDate()));
    ok_->setEnabled(true);
    problem_->clearError();
}

} // namespace peld
