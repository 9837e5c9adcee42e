#include "ui/common/capitals_as_typed.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVariant>

namespace peld {

namespace {

constexpr const char *ruleProperty = "peldCapitals";

void keepRule(QWidget *edit, Capitals kind) { edit->setProperty(ruleProperty, int(kind)); }

// Turns a typed small letter into a capital where the rule asks for one, by typing the
// capital in its place.
class CapitalsFilter final : public QObject {
public:
    CapitalsFilter(QWidget *edit, Capitals kind) : QObject(edit), kind_(kind) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString typed = key->text();
        if (typed.size() != 1 || !typed.at(0).isLower())
            return false;
        if (auto *line = qobject_cast<QLineEdit *>(watched)) {
            if (line->isReadOnly())
                return false;
            const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            if (!typedLetterIsCapital(line->text().left(at), kind_))
                return false;
            line->insert(typed.toUpper());
            return true;
        }
        if (auto *lines = qobject_cast<QPlainTextEdit *>(watched)) {
            if (lines->isReadOnly())
                return false;
            QTextCursor cursor = lines->textCursor();
            if (!typedLetterIsCapital(lines->document()->toPlainText().left(cursor.selectionStart()), kind_))
                return false;
            cursor.insertText(typed.toUpper());
            lines->setTextCursor(cursor);
            lines->ensureCursorVisible();
            return true;
        }
        return false;
    }

private:
    Capitals kind_;
};

} // namespace

void capitaliseAsTyped(QLineEdit *edit, Capitals kind)
{
    keepRule(edit, kind);
    if (kind != Capitals::all) {
        new CapitalsFilter(edit, kind);
        return;
    }
    edit->setValidator(new AllCapitals(edit));
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhPreferUppercase);
}

void capitaliseAsTyped(QPlainTextEdit *edit, Capitals kind)
{
    keepRule(edit, kind);
    new CapitalsFilter(edit, kind);
}

std::optional<Capitals> capitalsAsTyped(const QWidget *edit)
{
    const QVariant rule = edit->property(ruleProperty);
    if (!rule.isValid())
        return std::nullopt;
    return Capitals(rule.toInt());
}

} // namespace peld
