/*
 * A framed form field that shows a date or "Not set" and hands every new date to its owner through
 * the `onChanged_` callback and the `changed` signal, without storing it: `value_` changes only
 * through `setValue`. Clicking, Enter, Space or an accessible press opens a `DatePickerDialog`
 * bounded by `firstSelectable` and `lastSelectable`. The end button, or Delete and Backspace,
 * clears a set date. Each change of value goes through `refresh`, which rewrites the shown text,
 * the icon, the tooltip and the accessible texts together.
 */
#include "ui/common/date_field.h"

#include "core/clock.h"
#include "frame/format/date_format.h"
#include "ui/common/date_picker_dialog.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/spacing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

// The three child widgets start without a parent and are reparented to this frame once their
// layouts are installed on it.
DateField::DateField(const QString &label, std::optional<QDate> value, OnChanged onChanged, const Clock &clock,
                     QWidget *parent)
    : QFrame(parent), clock_(clock), onChanged_(std::move(onChanged)), value_(value), label_(new QLabel(label)),
      text_(new QLabel), end_(new QToolButton)
{
    exposeAccessibleControl();
    setObjectName(QStringLiteral("dateField"));
    setRole(this, "outlined");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    label_->setTextFormat(Qt::PlainText);
    setRole(label_, "secondary");
    text_->setTextFormat(Qt::PlainText);
    end_->setAutoRaise(true);
    // The end button never takes focus, so the frame stays the only tab stop; keyboard clearing
    // reaches it through Delete in keyPressEvent.
    end_->setFocusPolicy(Qt::NoFocus);

    auto *column = new QVBoxLayout;
    column->setSpacing(Spacing::gap::tight);
    column->addWidget(label_);
    column->addWidget(text_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::dateField);
    layout->addLayout(column, 1);
    layout->addWidget(end_);

    // The button's meaning follows `value_`: clear while a date is set, open the picker otherwise.
    // Clearing only reports nothing; the shown date stays until the owner calls setValue.
    connect(end_, &QToolButton::clicked, this, [this] {
        if (value_) {
            if (onChanged_)
                onChanged_(std::nullopt);
            Q_EMIT changed(std::nullopt);
        } else {
            openPicker();
        }
    });
    // Fills the text, icon and accessible texts for the initial value before the field is first
    // shown.
    refresh();
    // The icon is drawn in a fixed colour, so it is rebuilt whenever the theme changes.
    followTheme(this, [this] { refreshIcon(); });
}

QString DateField::label() const { return label_->text(); }

QString DateField::fieldName() const
{
    QString name = label_->text();
    // For example "MOT due *" becomes "MOT due".
    if (name.endsWith(QLatin1String(" *")))
        name.chop(2);
    return name;
}

void DateField::setValue(std::optional<QDate> value)
{
    value_ = value;
    refresh();
}

QString DateField::displayText() const { return text_->text(); }

void DateField::refresh()
{
    text_->setText(value_ ? formatDate(*value_) : tr("Not set"));
    refreshIcon();
    end_->setToolTip(value_ ? tr("Clear") : tr("Pick a date"));
    // Named by its field: a form holds several of these buttons. A required field's
    // label ends in " *", which is said as a word instead.
    const QString name = fieldName();
    const bool required = label_->text().endsWith(QLatin1String(" *"));
    end_->setAccessibleName(value_ ? tr("Clear %1").arg(name) : tr("Pick a date for %1").arg(name));
    // For example "MOT due: Not set" while empty.
    setAccessibleName(QStringLiteral("%1: %2").arg(name, text_->text()));
    QString description = value_ ? tr("Enter picks another date, Delete clears it") : tr("Enter picks a date");
    // "Required" only while the date is missing.
    if (required && !value_)
        description = tr("Required") + QStringLiteral(". ") + description;
    setAccessibleDescription(description);
}

void DateField::refreshIcon()
{
    const QColor colour = Theme::current().onSurfaceVariant;
    end_->setIcon(materialIcon(value_ ? QStringLiteral("close") : QStringLiteral("calendar_today"), colour));
}

QDate DateField::firstSelectable() { return QDate(1950, 1, 1); }

// Only the year of today is used: with today in 2025 the last day is 1 Jan 2055.
QDate DateField::lastSelectable(const Clock &clock) { return QDate(clock.localToday().year() + 30, 1, 1); }

void DateField::openPicker()
{
    // The picker opens on the current date, or on today when none is set; parented to this field,
    // so it goes if the field does.
    auto *dialog = new DatePickerDialog(fieldName(), value_ ? *value_ : clock_.localToday(), firstSelectable(),
                                        lastSelectable(clock_), this);
    // The dialog frees itself after closing; `accepted` is emitted before that, so reading
    // `selectedDate` in the handler is still valid.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { pick(dialog->selectedDate()); });
    returnFocusAfter(dialog);
    // open() returns at once and keeps the dialog window-modal.
    dialog->open();
}

void DateField::pick(std::optional<QDate> day)
{
    // Like clearing, picking only reports the day; the owner stores it with setValue.
    if (onChanged_)
        onChanged_(day);
    Q_EMIT changed(day);
}

void DateField::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the field counts, so pressing and dragging out cancels the open.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openPicker();
    else
        QFrame::mouseReleaseEvent(event);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openPicker();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (value_) {
            // Reuses the clear path of the end button. With no date set, Delete and Backspace fall
            // through to the base class instead.
            end_->click();
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

} // namespace peld
