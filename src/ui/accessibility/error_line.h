#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>

class QLineEdit;

namespace peld {

// The line under a field that says what is wrong with it, in the error colour. Every
// error shown through it is tied to its field and heard once:
// - `say` shows the text and announces it where the keyboard is (each call is a new
//   outcome: a second wrong try is heard again); `describe` shows it without a word, for
//   a message that follows each key typed;
// - a screen reader landing on the field hears the error with the field (its
//   description);
// - `sayAtField` also moves the keyboard to the field to put it right, its text
//   selected, before the error is heard; the field is described once the keyboard has
//   left it, so the error is not heard twice, announced and read with the field.
// The line hides itself while empty, unless it keeps its place (setKeepsPlace).
//
//     auto *code = new QLineEdit;
//     auto *codeError = new ErrorLine(code);
//     codeError->say(tr("That is not the recovery code."));
class ErrorLine : public QLabel {
public:
    explicit ErrorLine(QWidget *field = nullptr, QWidget *parent = nullptr);
    ~ErrorLine() override;

    // The field the error is about; an error shown moves with it.
    void setField(QWidget *field);
    QWidget *field() const { return field_; }

    void say(const QString &text);
    void sayAtField(const QString &text);
    void describe(const QString &text);
    void clearError() { describe(QString()); }
    QString error() const { return text(); }

    // An error about `about` no longer holds once the owner types in any of `fields`
    // ("Passwords do not match."): it is withdrawn, from the line and the field's
    // description, at the first key.
    void withdrawWhenEdited(QWidget *about, const QList<QLineEdit *> &fields);

    // Keeps the line's height while it is empty, so what is below does not move at each
    // try.
    void setKeepsPlace(bool keeps);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyVisibility();
    void showText(const QString &text);
    void describeField();
    void undescribeField();

    QPointer<QWidget> field_;
    QString described_;
    bool keepsPlace_ = false;
    bool holdBack_ = false;
};

} // namespace peld
