#include "ui/shell/sample_banner.h"

#include "ui/common/icons.h"
#include "ui/common/spacing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace peld {

namespace {
const QColor amber = QColor::fromRgba(0xFFFFC107);
const QColor ink = QColor::fromRgba(0xFF212121);
} // namespace

SampleBanner::SampleBanner(std::function<void()> onExit, QWidget *parent)
    : QWidget(parent), onExit_(std::move(onExit)), exit_(new QPushButton(tr("Exit sample data")))
{
    setObjectName(QStringLiteral("sampleBanner"));
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(QStringLiteral("explore"), ink, 20, devicePixelRatioF()));
    auto *text = new QLabel(message());
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #212121; font-size: 13px; font-weight: 600;"));
    exit_->setObjectName(QStringLiteral("exitSample"));
    exit_->setFlat(true);
    exit_->setCursor(Qt::PointingHandCursor);
    exit_->setStyleSheet(QStringLiteral("QPushButton { color: #212121; font-weight: 700; border: none;"
                                        " background: transparent; padding: 6px 8px; }"));
    connect(exit_, &QPushButton::clicked, this, [this] {
        if (onExit_)
            onExit_();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::padding::banner);
    row->setSpacing(Spacing::gap::none);
    row->addWidget(icon);
    row->addSpacing(Spacing::gap::normal);
    row->addWidget(text, 1);
    row->addWidget(exit_);
}

QString SampleBanner::message() { return tr("Sample data. Nothing here is real and nothing is saved."); }

void SampleBanner::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), amber);
}

} // namespace peld
