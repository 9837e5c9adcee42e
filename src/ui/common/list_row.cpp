#include "ui/common/list_row.h"

#include "ui/common/elided_label.h"
#include "ui/common/icons.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace peld {

ListRow::ListRow(const QString &iconName, const QString &title, const QString &subtitle, Mark mark,
                 QWidget *parent)
    : QAbstractButton(parent), iconName_(iconName), mark_(mark), icon_(new QLabel(this)),
      title_(new ElidedLabel(title, this)), subtitle_(new QLabel(subtitle, this)), end_(new QLabel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The button's own text, for whoever reads it; doubled "&"s, as the title may be
    // record text ("R&D report") and must not become a shortcut.
    setPlainButtonText(this, title);
    // A title too long for the row ends in "..." and the line under it wraps: a long name
    // must not widen the window (a button would not shrink below its preferred width, nor
    // grow to the height its wrapped lines need).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    keepAlignment(subtitle_);
    subtitle_->setVisible(!subtitle.isEmpty());
    // A screen reader reads the line under the title with the row.
    setAccessibleDescription(subtitle);
    icon_->setFixedSize(24, 24);
    end_->setFixedSize(24, 24);
    end_->setVisible(mark != Mark::none);

    auto *texts = new QVBoxLayout;
    noMargins(texts);
    texts->setSpacing(Spacing::gap::tight);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::row);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addWidget(end_, 0, Qt::AlignVCenter);
    followTheme(this, [this] { refreshLook(); });
}

QString ListRow::title() const { return title_->text(); }

void ListRow::setSubtitle(const QString &subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

QString ListRow::subtitle() const { return subtitle_->text(); }

void ListRow::setDanger(bool danger)
{
    danger_ = danger;
    refreshLook();
}

void ListRow::setSubtitleSelectable(bool selectable)
{
    subtitle_->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                  : Qt::NoTextInteraction);
    if (selectable)
        subtitle_->setCursor(Qt::IBeamCursor);
}

void ListRow::setTappable(bool tappable)
{
    tappable_ = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
}

void ListRow::mousePressEvent(QMouseEvent *event)
{
    if (!tappable_) {
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void ListRow::keyPressEvent(QKeyEvent *event)
{
    if (tappable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    if (!tappable_) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ListRow::paintEvent(QPaintEvent *)
{
    if (!tappable_ || !isEnabled() || !(underMouse() || isDown() || hasFocus()))
        return;
    QPainter painter(this);
    QColor shade = Theme::current().onSurface;
    shade.setAlphaF(isDown() ? 0.12 : 0.06);
    painter.fillRect(rect(), shade);
    if (hasFocus())
        drawFocusRing(painter, rect());
}

void ListRow::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refreshLook();
}

void ListRow::refreshLook()
{
    const Theme &theme = Theme::current();
    const bool enabled = isEnabled();
    const QColor iconColour = !enabled ? theme.disabled : danger_ ? theme.error : theme.onSurfaceVariant;
    const qreal ratio = devicePixelRatioF();
    icon_->setPixmap(materialPixmap(iconName_, iconColour, 24, ratio));
    const char *endIcon = mark_ == Mark::chevron ? "chevron_right" : mark_ == Mark::download ? "download" : "open_in_new";
    if (mark_ != Mark::none)
        end_->setPixmap(materialPixmap(QString::fromLatin1(endIcon), enabled ? theme.onSurfaceVariant : theme.disabled,
                                       24, ratio));
    setRole(title_, !enabled ? "disabled" : danger_ ? "error" : "");
    setRole(subtitle_, enabled ? "secondary" : "disabled");
}

QWidget *makeDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    setRole(line, "divider");
    return line;
}

} // namespace peld
