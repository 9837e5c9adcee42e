#include "ui/vehicles/vehicle_row.h"

#include "frame/format/registration_format.h"
#include "ui/common/elided_label.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"
#include "ui/common/vehicle_names.h"
#include "ui/vehicles/vehicle_avatar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace peld {

VehicleRow::VehicleRow(const Vehicle &vehicle, VehicleAvatar *avatar, QWidget *parent)
    : QFrame(parent), id_(vehicle.id), avatar_(avatar),
      title_(new ElidedLabel(vehicleTitle(vehicle))),
      subtitle_(nullptr), owned_(new QCheckBox(tr("Owned")))
{
    setObjectName(QStringLiteral("vehicleRow"));
    setFocusPolicy(Qt::StrongFocus);
    exposeAccessibleControl();
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(title_->text());
    const QString kept = subtitleEndOf(vehicle);
    auto *subtitle = new ElidedLabel;
    subtitle->setText(subtitleOf(vehicle).chopped(kept.size()), kept);
    subtitle_ = subtitle;
    setAccessibleDescription(subtitle_->text());
    title_->setObjectName(QStringLiteral("vehicleTitle"));
    subtitle_->setObjectName(QStringLiteral("vehicleSubtitle"));
    title_->setTextFormat(Qt::PlainText);
    subtitle_->setTextFormat(Qt::PlainText);
    setRole(subtitle_, "secondary");
    QFont strong = title_->font();
    strong.setWeight(QFont::DemiBold);
    title_->setFont(strong);
    owned_->setObjectName(QStringLiteral("ownedTick"));
    owned_->setChecked(vehicle.owned);
    owned_->setLayoutDirection(Qt::RightToLeft);
    owned_->setAccessibleName(tr("Owned: %1").arg(title_->text()));
    connect(owned_, &QCheckBox::clicked, this, [this](bool on) { Q_EMIT ownedChanged(on); });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(Spacing::gap::tight);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::rowWithCheck);
    layout->setSpacing(Spacing::gap::items);
    layout->addWidget(avatar_);
    layout->addLayout(texts, 1);
    layout->addWidget(owned_);
    // A check box moves the keyboard on with the arrows itself, out of the list at its end.
    owned_->installEventFilter(this);
    // Long names and registrations end in "..." rather than push the tick off the row.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    restyle();
    followTheme(this, [this] { restyle(); });
}

QString VehicleRow::subtitleOf(const Vehicle &vehicle)
{
    return isolatedLine(regOrNoReg(vehicle.registration)) + subtitleEndOf(vehicle);
}

QString VehicleRow::subtitleEndOf(const Vehicle &vehicle)
{
    QString text = QStringLiteral(" • ") + QString::number(vehicle.yearManufactured);
    if (!vehicle.owned)
        text += tr(" • Not owned");
    return text;
}

void VehicleRow::setSelected(bool selected)
{
    selected_ = selected;
    restyle();
}

void VehicleRow::restyle()
{
    const Theme &theme = Theme::current();
    QColor fill = theme.primaryContainer;
    fill.setAlphaF(0.5);
    QString sheet;
    if (selected_)
        sheet = QStringLiteral("#vehicleRow { background: %1; }").arg(fill.name(QColor::HexArgb));
    else if (hasFocus())
        sheet = QStringLiteral("#vehicleRow { background: %1; }").arg(theme.surfaceContainerHighest.name());
    setStyleSheet(sheet);
}

void VehicleRow::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

void VehicleRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT activated();
        return;
    case Qt::Key_Delete:
        Q_EMIT deleteRequested();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        stepWithinTheList(event->key() == Qt::Key_Down);
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

bool VehicleRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == owned_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers() == Qt::NoModifier) {
            stepWithinTheList(key->key() == Qt::Key_Down);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void VehicleRow::stepWithinTheList(bool down)
{
    // The arrows go from row to check box to row, in Tab order, and stop at the list's
    // ends: past them lie the window's other parts (the destinations), not the next vehicle.
    QWidget *from = QApplication::focusWidget();
    QWidget *list = parentWidget();
    if (!from || !list)
        return;
    for (QWidget *w = down ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = down ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled())
            continue;
        if (list->isAncestorOf(w) && (qobject_cast<VehicleRow *>(w) || qobject_cast<VehicleRow *>(w->parentWidget())))
            w->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

void VehicleRow::setDivided(bool divided)
{
    if (divided == divided_)
        return;
    divided_ = divided;
    // The line takes the pixel row a divider between rows took.
    layout()->setContentsMargins(Spacing::padding::rowWithCheck +
                                 QMargins(0, divided ? Spacing::gap::hairline : 0, 0, 0));
    update();
}

void VehicleRow::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (divided_)
        painter.fillRect(QRect(72, 0, width() - 72, 1), Theme::current().surfaceContainerHighest);
    if (hasFocus())
        drawFocusRing(painter, rect());
}

void VehicleRow::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    restyle();
}

void VehicleRow::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    restyle();
}

} // namespace peld
