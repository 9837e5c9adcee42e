#include "ui/common/menu_keys.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace peld {

namespace {

class FirstEntry final : public QObject {
public:
    explicit FirstEntry(QMenu *menu) : QObject(menu), menu_(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A click on the menu's button opens it with the button still held down.
        if (watched == menu_ && event->type() == QEvent::Show && QGuiApplication::mouseButtons() == Qt::NoButton)
            QTimer::singleShot(0, menu_, [menu = QPointer<QMenu>(menu_)] {
                if (!menu || !menu->isVisible() || menu->activeAction())
                    return;
                for (QAction *action : menu->actions())
                    if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                        menu->setActiveAction(action);
                        return;
                    }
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

} // namespace peld
