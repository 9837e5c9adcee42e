#include "ui/common/save_keys.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace peld {

void saveOnKeys(QWidget *form, QAbstractButton *save)
{
    const QPointer<QAbstractButton> button(save);
    const QList<QKeySequence> keys{QKeySequence(QKeySequence::Save), QKeySequence(Qt::ControlModifier | Qt::Key_Return),
                                   QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Enter)};
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, form);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, form, [button] {
            if (button && button->isEnabled() && button->isVisibleTo(button->window()))
                button->click();
        });
    }
}

} // namespace peld
