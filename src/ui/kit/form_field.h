#pragma once

#include "ui/accessibility/error_line.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace peld {



// One field of an edit form: its label (with " *" when required), the editor, an
// optional hint line under it and the message of its check, shown in the error colour
// only after a check failed. The editor's accessible name is the label.
//
//     auto *name = new QLineEdit;
//     FormField *field = form.add(new FormField(tr("Name"), name, FormField::required));
//     field->setCheck([name] { return requiredText(name->text()); });
class FormField : public QWidget {
    Q_OBJECT

public:
    enum Need { optional, required };
    using Check = std::function<std::optional<QString>()>;

    FormField(const QString &label, QWidget *editor, Need need = optional, QWidget *parent = nullptr);

    void setHint(const QString &hint);
    // A new label (and accessible name) for a field whose meaning follows a choice.
    void setLabel(const QString &label);
    void setCheck(Check check) { check_ = std::move(check); }

    // Runs the check and shows its message (or hides the old one); gives the message.
    std::optional<QString> check();
    void showMessage(const std::optional<QString> &message);
    // The message shown, empty when none.
    QString message() const;

    QWidget *editor() const { return editor_; }
    QLabel *label() const { return label_; }
    QLabel *hint() const { return hint_; }
    ErrorLine *messageLabel() const { return message_; }

private:
    void describeEditor();
    bool editorEmpty() const;
    void watchEditor();

    QWidget *editor_;
    Need need_;
    QLabel *label_;
    QLabel *hint_;
    // Whether the editor was empty when it was last described.
    bool describedEmpty_ = true;
    ErrorLine *message_;
    Check check_;
};

// The fields of one form, checked together when the owner saves:
//
//     if (!form.run().isEmpty())
//         return;   // messages shown, first failing field scrolled to and focused
class FormCheck {
public:
    FormField *add(FormField *field);
    const QList<FormField *> &fields() const { return fields_; }

    // Checks every field in order and shows the messages; gives the failing fields in
    // order. The first one is scrolled into view and gets the keyboard focus.
    QList<FormField *> run();

private:
    QList<FormField *> fields_;
};

// "Required" for a text that is blank after trimming.
std::optional<QString> requiredText(const QString &text);

// Editors shaped for forms: a one-line field, and a text of `lines` lines in which Tab
// moves on to the next field.
QLineEdit *lineEditor(const QString &text = {});
// Puts the currency `sign` and a space inside a money field, before the amount, as every
// money field of the forms shows it.
void addMoneySign(QLineEdit *edit, const QString &sign);
QPlainTextEdit *linesEditor(int lines, const QString &text = {});
// A one-line field that takes the digits 0 to 9 only.
QLineEdit *digitsEditor(const QString &text = {});
// An amount of money, with the currency `sign` inside the field.
QLineEdit *moneyEditor(const QString &text, const QString &sign);
// The whole number the text holds when it lies within low..high; nothing otherwise, blank
// included.
std::optional<qint64> wholeNumber(const QString &text, qint64 low, qint64 high);

// A drop-down of `items` showing "Choose" until one is picked; `current` starts chosen when
// it is one of them. Inside a scrolling form it takes the wheel only while focused.
QComboBox *choiceEditor(const QStringList &items, const std::optional<QString> &current);
// The item chosen, or nothing while none is.
std::optional<QString> chosenItem(const QComboBox *box);
// "Required" while no item is chosen.
std::optional<QString> requiredChoice(const QComboBox *box);

// Editors of two parts, given to one FormField; the field's keyboard focus goes to the
// first part. A number with the drop-down of its unit beside it:
QWidget *withUnitBeside(QLineEdit *number, QComboBox *unit);
// An editor with a control beside it, at its end (a tick box that changes what the field
// asks for), the two centred on one line; the field's message goes under both:
QWidget *withBeside(QWidget *editor, QWidget *beside);

// A one-line field that shows what is picked elsewhere (a list, another screen): it cannot
// be typed into, the pointer is a hand over it, and a click, Space or Enter calls `open`.
// A field that opens a list also opens on F4 and Alt+Down, as a drop-down does. Enter opens
// rather than saving the form.
enum class Opens { screen, list };
void openOnTap(QLineEdit *line, Opens what, std::function<void()> open);

} // namespace peld
