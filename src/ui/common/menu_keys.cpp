#include "ui/common/menu_keys.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

namespace peld {

namespace {

// In the turn after the menu shows: an entry made active before it is up is not told to a
// screen reader as the menu's focused item.
void activateFirstEntrySoon(QMenu *menu)
{
    QTimer::singleShot(0, menu, [menu] {
        if (!menu->isVisible() || menu->activeAction())
            return;
        for (QAction *action : menu->actions())
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                menu->setActiveAction(action);
                return;
            }
    });
}

class FirstEntry final : public QObject {
public:
    explicit FirstEntry(QMenu *menu) : QObject(menu), menu_(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A click on the menu's button opens it with the button still held down.
        if (watched == menu_ && event->type() == QEvent::Show && QGuiApplication::mouseButtons() == Qt::NoButton)
            activateFirstEntrySoon(menu_);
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
    if (byKeys)
        activateFirstEntrySoon(menu);
}

} // namespace peld
