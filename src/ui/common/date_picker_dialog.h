#pragma once

#include "frame/format/typed_date.h"
#include "ui/accessibility/error_line.h"

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

namespace peld {

// The picker of a date field: the date typed as the owner's locale writes it (day, month
// and year in its order), with the calendar below following it as it is typed, and the
// calendar for picking a day with the mouse or the arrow keys. Enter or OK takes the day;
// while the typed text is no date between the first and last selectable days, OK is
// disabled and a line says what to type.
class DatePickerDialog : public QDialog {
    Q_OBJECT

public:
    DatePickerDialog(const QString &title, QDate start, QDate first, QDate last, QWidget *parent = nullptr);

    QDate selectedDate() const;
    QLineEdit *typedField() const { return typed_; }
    QCalendarWidget *calendar() const { return calendar_; }
    QPushButton *okButton() const { return ok_; }
    ErrorLine *problemLine() const { return problem_; }

private:
    void followTyping();
    void refuseTyping();
    void followCalendar();

    TypedDate format_;
    QLineEdit *typed_;
    QCalendarWidget *calendar_;
    ErrorLine *problem_;
    QPushButton *ok_;
    bool following_ = false;
};

} // namespace peld
