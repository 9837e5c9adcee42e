#include "ui/common/menu_keys.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace peld {

namespace {

void activateFirstEntry(QMenu *menu)
{
    if (!menu->isVisible() || menu->activeAction())
        return;
    for (QAction *action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            return;
        }
}

class FirstEntry final : public QObject {
public:
    explicit FirstEntry(QMenu *menu) : QObject(menu), menu_(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A click on the menu's button opens it with the button still held down.
        if (watched == menu_ && event->type() == QEvent::Show && QGuiApplication::mouseButtons() == Qt::NoButton)
            QTimer::singleShot(0, menu_, [menu = QPointer<QMenu>(menu_)] {
                if (menu)
                    activateFirstEntry(menu);
            });
        return false;
    }

private:
    QMenu *menu_;
};

} // namespace

void startOnFirstEntry(QMenu *menu)
{
    constexpr const char *installed = "peldStartsOnFirstEntry";
    if (!menu || menu->property(installed).toBool())
        return;
    menu->setProperty(installed, true);
    new FirstEntry(menu);
}

void popupMenu(QMenu *menu, const QPoint &at, bool byKeys)
{
    menu->popup(at);
    // Once shown, as the entry made active before the menu is up is not told to a screen
    // reader as the menu's focused item.
    if (byKeys)
        QTimer::singleShot(0, menu, [menu = QPointer<QMenu>(menu)] {
            if (menu)
                activateFirstEntry(menu);
        });
}

} // namespace peld
