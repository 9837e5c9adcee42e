#include "ui/common/notice.h"

#include <QEvent>
#include <QTimer>

namespace peld {

Notice::Notice(QWidget *window) : QLabel(window), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("notice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setSingleShot(true);
    timer_->setInterval(durationMs);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    setVisible(false);
}

Notice *Notice::of(QWidget *anyWidget)
{
    QWidget *window = anyWidget ? anyWidget->window() : nullptr;
    return window ? window->findChild<Notice *>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly) : nullptr;
}

Notice *Notice::post(QWidget *anyWidget, const QString &text)
{
    if (!anyWidget)
        return nullptr;
    Notice *notice = of(anyWidget);
    if (!notice)
        notice = new Notice(anyWidget->window());
    notice->setText(text);
    notice->place();
    notice->setVisible(true);
    notice->raise();
    notice->timer_->start();
    return notice;
}

void Notice::place()
{
    const QWidget *window = parentWidget();
    const int margin = 16;
    const int width = qMin(window->width() - 2 * margin, 640);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - margin, width, height);
}

bool Notice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

} // namespace peld
