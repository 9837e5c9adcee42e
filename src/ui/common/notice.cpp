#include "ui/common/notice.h"

#include <QEvent>
#include <QTimer>

namespace peld {

namespace {
constexpr const char *keepClearProperty = "peldNoticeKeepsClear";
}

void Notice::keepClearOf(QWidget *widget) { widget->setProperty(keepClearProperty, true); }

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
    int bottom = window->height() - margin;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (const QWidget *kept : children) {
        if (kept->property(keepClearProperty).toBool() && kept->isVisible())
            bottom = qMin(bottom, kept->mapTo(window, QPoint(0, 0)).y() - margin / 2);
    }
    setGeometry((window->width() - width) / 2, qMax(0, bottom - height), width, height);
}

bool Notice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

} // namespace peld
