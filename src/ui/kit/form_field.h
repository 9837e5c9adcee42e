#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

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
    QLabel *messageLabel() const { return message_; }

private:
    void describeEditor();
    void watchEditor();

    QWidget *editor_;
    Need need_;
    QLabel *label_;
    QLabel *hint_;
    QLabel *message_;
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

} // namespace peld
