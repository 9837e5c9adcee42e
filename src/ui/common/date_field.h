#pragma once

#include "ui/accessibility/accessible_control.h"

#include <QDate>
#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace peld {

class Clock;

// The date input of the edit forms: an outlined field with its label, showing the date
// ("d MMM yyyy") or "Not set". A press opens a date picker (1 Jan 1950 to 1 Jan of the
// year thirty years ahead); a picked day arrives through `changed`. While a date is
// shown, the cross button at the end clears it (`changed` with nothing).
//
// The field keeps no date of its own: the owner passes the new value back with setValue.
//
// For the keyboard the field is one control: Enter or Space opens the picker, Delete
// clears the date. Assistive technology sees a button named by the label and the value
// ("MOT due: 14 Mar 2027", "MOT due: Not set") whose press opens the picker; the button at
// the end is named by its action on this field ("Pick a date for MOT due", "Clear MOT
// due").
class DateField : public QFrame, public AccessibleControl {
    Q_OBJECT

public:
    using OnChanged = std::function<void(std::optional<QDate>)>;

    // The clock decides the current year and the picker's start when no date is set.
    DateField(const QString &label, std::optional<QDate> value, OnChanged onChanged, const Clock &clock,
              QWidget *parent = nullptr);

    QString label() const;
    // The label without the " *" of a required field: what names the date.
    QString fieldName() const;
    std::optional<QDate> value() const { return value_; }
    void setValue(std::optional<QDate> value);

    // The text shown in the field.
    QString displayText() const;
    QToolButton *endButton() const { return end_; }

    // Opens the date picker (what a press on the field does).
    void openPicker();
    // What picking `day` in the picker does (nothing: what the clear button does).
    void pick(std::optional<QDate> day);

    static QDate firstSelectable();
    static QDate lastSelectable(const Clock &clock);

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    // Read whole by its name ("Date: 18 Dec 2026"): its label and text are not read loose,
    // as a dialog opening reads the texts in it.
    bool accessibleLeaf() const override { return true; }
    void accessiblePress() override { openPicker(); }

Q_SIGNALS:
    void changed(std::optional<QDate> value);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void refreshIcon();

    const Clock &clock_;
    OnChanged onChanged_;
    std::optional<QDate> value_;
    QLabel *label_;
    QLabel *text_;
    QToolButton *end_;
};

} // namespace peld
