#include "ui/common/date_field.h"

#include "core/clock.h"
#include "frame/format/date_format.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

DateField::DateField(const QString &label, std::optional<QDate> value, OnChanged onChanged, QWidget *parent)
    : DateField(label, value, std::move(onChanged), SystemClock::instance(), parent)
{
}

DateField::DateField(const QString &label, std::optional<QDate> value, OnChanged onChanged, const Clock &clock,
                     QWidget *parent)
    : QFrame(parent), clock_(clock), onChanged_(std::move(onChanged)), value_(value), label_(new QLabel(label)),
      text_(new QLabel), end_(new QToolButton)
{
    setObjectName(QStringLiteral("dateField"));
    setRole(this, "outlined");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    label_->setTextFormat(Qt::PlainText);
    setRole(label_, "secondary");
    text_->setTextFormat(Qt::PlainText);
    end_->setAutoRaise(true);
    end_->setFocusPolicy(Qt::NoFocus);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(label_);
    column->addWidget(text_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 6, 6);
    layout->addLayout(column, 1);
    layout->addWidget(end_);

    connect(end_, &QToolButton::clicked, this, [this] {
        if (value_) {
            if (onChanged_)
                onChanged_(std::nullopt);
            Q_EMIT changed(std::nullopt);
        } else {
            openPicker();
        }
    });
    refresh();
    followTheme(this, [this] { refreshIcon(); });
}

QString DateField::label() const { return label_->text(); }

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
    end_->setAccessibleName(end_->toolTip());
    setAccessibleName(QStringLiteral("%1: %2").arg(label_->text(), text_->text()));
}

void DateField::refreshIcon()
{
    const QColor colour = Theme::current().onSurfaceVariant;
    end_->setIcon(materialIcon(value_ ? QStringLiteral("close") : QStringLiteral("calendar_today"), colour));
}

QDate DateField::firstSelectable() { return QDate(1950, 1, 1); }

QDate DateField::lastSelectable(const Clock &clock) { return QDate(clock.localToday().year() + 30, 1, 1); }

void DateField::openPicker()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(label_->text());
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setGridVisible(false);
    calendar->setMinimumDate(firstSelectable());
    calendar->setMaximumDate(lastSelectable(clock_));
    calendar->setSelectedDate(value_ ? *value_ : clock_.localToday());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    connect(dialog, &QDialog::accepted, this, [this, calendar] { pick(calendar->selectedDate()); });
    dialog->open();
}

void DateField::pick(std::optional<QDate> day)
{
    if (onChanged_)
        onChanged_(day);
    Q_EMIT changed(day);
}

void DateField::mouseReleaseEvent(QMouseEvent *event)
{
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
