#include "ui/common/password_field.h"

#include "frame/lock/secret_text.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace peld {

namespace {

// Longer passwords than this still work: the field then moves the text once.
constexpr qsizetype secretRoom = 256;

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

void clearSecretField(QLineEdit *field, const QString &text)
{
    // The field's own buffer, shared with this copy until either changes.
    QString held = field->text();
    wipe(held);
    QString room;
    room.reserve(std::max(secretRoom, text.size()));
    room.append(text);
    field->setText(room);
}

} // namespace peld
