#include "ui/common/progress_ring.h"

#include "ui/common/theme.h"

#include <QPainter>
#include <QTimer>

namespace peld {

ProgressRing::ProgressRing(int diameter, QWidget *parent) : QWidget(parent), diameter_(diameter), timer_(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    setAccessibleName(tr("Working"));
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    });
}

QSize ProgressRing::sizeHint() const { return {diameter_, diameter_}; }

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(2.0, diameter_ / 10.0);
    p.setPen(QPen(Theme::current().primary, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.drawArc(r, -angle_ * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    timer_->start();
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}

} // namespace peld
