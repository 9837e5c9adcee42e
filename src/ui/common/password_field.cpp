#include "ui/common/password_field.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace peld {

namespace {

class RevealKeys final : public QObject {
public:
    explicit RevealKeys(QToolButton *button) : QObject(button), button_(button) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != button_ || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            return false;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!key->isAutoRepeat())
                button_->click();
            return true;
        default:
            // Eaten here: the button would hand it on to the field it sits in.
            return true;
        }
    }

private:
    QToolButton *button_;
};

} // namespace

void placeRevealButton(QLineEdit *field, QAction *reveal, QWidget *after)
{
    for (auto *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (button->defaultAction() != reveal)
            continue;
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(new RevealKeys(button));
        QWidget::setTabOrder(after, button);
    }
}

} // namespace peld
