#include "ui/common/enter_presses.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace peld {

namespace {

bool isEnter(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// The focused button Enter should press, if `watched` is one Qt would not press itself.
QAbstractButton *buttonForEnter(QObject *watched)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || button != QApplication::focusWidget() || !button->isEnabled() || !button->isVisible())
        return nullptr;
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        return nullptr;
    // A dialog's push buttons already take Enter.
    if (const auto *push = qobject_cast<QPushButton *>(button); push && (push->autoDefault() || push->isDefault()))
        return nullptr;
    return button;
}

class EnterPresses final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(key))
            return false;
        QAbstractButton *button = buttonForEnter(watched);
        if (!button)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // The button takes the key before any shortcut of its screen.
            key->accept();
            return true;
        }
        button->click();
        return true;
    }
};

} // namespace

void pressFocusedButtonsOnEnter()
{
    static QObject *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new EnterPresses(qApp);
    qApp->installEventFilter(installed);
}

} // namespace peld
