#include "ui/kit/record_rows_view.h"

#include "ui/common/elided_label.h"
#include "ui/common/icons.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace peld {

namespace {

// The row's parts, as the row widgets of the page were laid out: 2 between the two lines,
// the icon 24 and 16 from the texts, the delete button as a text button with a 16 icon (8
// and 12 of padding) 6 from the texts, the menu button as a tool button with a 16 icon at
// the row's end, 16 from the texts.
constexpr int lineGap = 2;
// What a row keeps clear inside its edges for the keyboard's ring (2 wide) and a gap.
constexpr int ringRoom = 4;
constexpr int rowIconSize = 24;
constexpr int rowIconGap = 16;

struct EndButton {
    int width = 0;
    int height = 0;
    int inset = 0; // from the row's end
    int icon = 0;
    int gap = 0; // from the texts
};

EndButton endButtonOf(RecordRowsView::End end)
{
    switch (end) {
    case RecordRowsView::End::remove:
        return {16 + 2 * 12, 16 + 2 * 8, 2, 16, 6};
    case RecordRowsView::End::menu:
        return {16 + 2 * 3, 16 + 2 * 3, 1, 16, 16};
    case RecordRowsView::End::none:
        break;
    }
    return {};
}

// The room a row's end button takes from its texts.
int endRoomOf(RecordRowsView::End end)
{
    const EndButton button = endButtonOf(end);
    return button.width > 0 ? button.width + button.gap + button.inset : 0;
}

QString endIcon(RecordRowsView::End end)
{
    return end == RecordRowsView::End::menu ? QStringLiteral("more_vert") : QStringLiteral("delete");
}

QString endText(RecordRowsView::End end)
{
    return end == RecordRowsView::End::menu ? QObject::tr("More") : QObject::tr("Delete record");
}

struct Parts {
    QRect icon;
    QRect title;
    QRect subtitle;
};

Parts partsOf(const QRect &row, const RowLook &look, const QFontMetrics &metrics, int inset, int endRoom,
              int subtitleDrop)
{
    Parts parts;
    int left = row.left() + std::max(inset, ringRoom);
    if (!look.icon.isEmpty()) {
        parts.icon = QRect(left, row.top() + (row.height() - rowIconSize) / 2, rowIconSize, rowIconSize);
        left += rowIconSize + rowIconGap;
    }
    const int right = row.right() - std::max(endRoom, ringRoom);
    const int width = std::max(0, right - left + 1);
    const int line = metrics.height();
    if (look.subtitle.isEmpty()) {
        parts.title = QRect(left, row.top() + (row.height() - line) / 2, width, line);
        return parts;
    }
    const int top = row.top() + (row.height() - (2 * line + lineGap + subtitleDrop)) / 2;
    parts.title = QRect(left, top, width, line);
    parts.subtitle = QRect(left, top + line + lineGap + subtitleDrop, width, line);
    return parts;
}

} // namespace

QString shownSubtitle(const RowLook &look, const QFontMetrics &metrics, int width)
{
    if (look.subtitleEnd.isEmpty() || !look.subtitle.endsWith(look.subtitleEnd))
        return metrics.elidedText(look.subtitle, Qt::ElideRight, width);
    return elidedKeepingEnd(metrics, look.subtitle.chopped(look.subtitleEnd.size()), look.subtitleEnd, width);
}

QString spokenText(const RowLook &look)
{
    return look.subtitle.isEmpty() ? look.title : look.title + QStringLiteral(", ") + look.subtitle;
}

class RecordRowsView::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(RecordRowsView *view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {100, view_->rowHeight()};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Theme &theme = Theme::current();
        const int row = index.row();
        const RowLook &look = view_->look(row);
        const QRect &r = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool keyboardRow = view_->hasFocus() && view_->currentIndex().row() == row;
        if (keyboardRow) {
            QColor shade = theme.onSurface;
            shade.setAlphaF(0.06f);
            painter->fillRect(r, shade);
            drawFocusRing(*painter, r);
        }
        const bool button = view_->end() != End::none;
        const QFontMetrics metrics(option.font);
        const Parts parts = partsOf(r, look, metrics, view_->rowInset_, endRoomOf(view_->end()), view_->subtitleDrop_);
        const qreal ratio = view_->devicePixelRatioF();
        if (!parts.icon.isNull())
            painter->drawPixmap(parts.icon.topLeft(), materialPixmap(look.icon, theme.onSurfaceVariant, rowIconSize, ratio));
        painter->setFont(option.font);
        painter->setPen(view_->palette().color(QPalette::WindowText));
        painter->drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(look.title, Qt::ElideRight, parts.title.width()));
        if (!parts.subtitle.isNull()) {
            painter->setPen(theme.onSurfaceVariant);
            painter->drawText(parts.subtitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              shownSubtitle(look, metrics, parts.subtitle.width()));
        }
        if (button) {
            const QRect at = view_->endButtonRect(row);
            if (view_->hoverRow_ == row && view_->hoverButton_) {
                QColor shade = theme.onSurface;
                shade.setAlphaF(view_->pressedRow() == row && view_->pressedButton_ ? 0.12f : 0.06f);
                painter->setPen(Qt::NoPen);
                painter->setBrush(shade);
                painter->drawRoundedRect(at, 4, 4);
            }
            const QColor colour = view_->end() == End::remove ? theme.error : theme.onSurfaceVariant;
            const int side = endButtonOf(view_->end()).icon;
            painter->drawPixmap(at.left() + (at.width() - side) / 2, at.top() + (at.height() - side) / 2,
                                materialPixmap(endIcon(view_->end()), colour, side, ratio));
        }
        painter->restore();
    }

private:
    RecordRowsView *view_;
};

RecordRowsView::RecordRowsView(QAbstractItemModel *model, Look look, End end, QWidget *parent)
    : PageListView(parent), lookOf_(std::move(look)), end_(end)
{
    setObjectName(QStringLiteral("recordRows"));
    setItemDelegate(new Delegate(this));
    setModel(model);
    setUniformItemSizes(true);
    describeKeys();
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    looks_.resize(std::size_t(model->rowCount()));
    followRows(model, this, looks_, [this] {
        // The row under the mouse is found again at its next move.
        hoverRow_ = -1;
        takeHeight();
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                forget(topLeft.row(), bottomRight.row());
            });
    const auto reset = [this] {
        looks_.assign(std::size_t(this->model()->rowCount()), std::nullopt);
        takeHeight();
    };
    connect(model, &QAbstractItemModel::modelReset, this, reset);
    connect(model, &QAbstractItemModel::layoutChanged, this, reset);
    measure();
}

const RowLook &RecordRowsView::look(int row) const
{
    std::optional<RowLook> &held = looks_.at(std::size_t(row));
    if (!held) {
        held = lookOf_(row);
        ++made_;
    }
    return *held;
}

QList<RowLook> RecordRowsView::looks() const
{
    QList<RowLook> all;
    for (int row = 0; row < int(looks_.size()); ++row)
        all.append(look(row));
    return all;
}

void RecordRowsView::remakeAll()
{
    forget(0, int(looks_.size()) - 1);
}

void RecordRowsView::forget(int first, int last)
{
    for (int row = std::max(0, first); row <= last && row < int(looks_.size()); ++row)
        looks_[std::size_t(row)].reset();
    viewport()->update();
}

void RecordRowsView::measure()
{
    const int line = fontMetrics().height();
    const int texts = 2 * line + lineGap + subtitleDrop_;
    // The lines keep clear of the keyboard's ring however small the margin asked for.
    rowHeight_ = std::max(texts + 2 * std::max(rowMargin_, ringRoom), endButtonOf(end_).height + 2 * rowMargin_);
    takeHeight();
}

void RecordRowsView::setRowInset(int inset)
{
    rowInset_ = inset;
    viewport()->update();
}

void RecordRowsView::setSubtitleDrop(int drop)
{
    subtitleDrop_ = drop;
    measure();
    viewport()->update();
}

void RecordRowsView::setRowMargin(int margin)
{
    rowMargin_ = margin;
    measure();
}

void RecordRowsView::takeHeight()
{
    const qint64 all = qint64(rowHeight_) * qint64(looks_.size());
    // As tall as its rows, the page scrolling it; only a list longer than any page can
    // hold (some sixty thousand rows) is a box of its own that scrolls.
    const bool box = all > tallestList;
    setVerticalScrollBarPolicy(box ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The box holds whole rows and moves a row at a time: none is ever cut at its top,
    // under the section's heading, or at its foot.
    setVerticalScrollModeInPlace(box ? QAbstractItemView::ScrollPerItem : QAbstractItemView::ScrollPerPixel);
    setFixedHeight(box ? std::max(1, longListHeight / std::max(1, rowHeight_)) * rowHeight_ : int(all));
    // An empty list shows nothing, so it is no Tab stop.
    const Qt::FocusPolicy policy = looks_.empty() ? Qt::NoFocus : Qt::StrongFocus;
    if (policy != focusPolicy()) {
        if (policy == Qt::NoFocus && hasFocus())
            focusNextChild();
        setFocusPolicy(policy);
    }
}

QSize RecordRowsView::sizeHint() const { return {QListView::sizeHint().width(), height()}; }

QRect RecordRowsView::endButtonRect(int row) const
{
    const QRect r = visualRect(model()->index(row, 0));
    if (end_ == End::none || !r.isValid())
        return {};
    const EndButton button = endButtonOf(end_);
    return {r.right() + 1 - button.width - button.inset, r.top() + (r.height() - button.height) / 2, button.width,
            button.height};
}

void RecordRowsView::describeKeys()
{
    // Only the keys that do something here: the rows' end buttons are no Tab stops of their
    // own (the keys reach them on the row), and Enter opens a row only where the list's
    // owner opens one.
    const bool opens = isSignalConnected(QMetaMethod::fromSignal(&PageListView::opened));
    QStringList keys;
    if (opens)
        keys << tr("Enter opens the record shown");
    if (end_ == End::remove)
        keys << (opens ? tr("Delete deletes it") : tr("Delete deletes the record shown"));
    else if (end_ == End::menu)
        keys << (opens ? tr("the Menu key opens its actions") : tr("The Menu key opens the actions of the record shown"));
    setAccessibleDescription(keys.isEmpty() ? QString() : keys.join(QStringLiteral("; ")) + QStringLiteral("."));
}

bool RecordRowsView::event(QEvent *event)
{
    // Told as the list is entered: its owner connects what it opens after making it.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::Show)
        describeKeys();
    if (event->type() == QEvent::ShortcutOverride && currentIndex().isValid()) {
        // Delete and Menu belong to the current row, not to the page's shortcuts (Delete
        // on the page deletes the whole vehicle).
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Delete && end_ != End::none) || (key == Qt::Key_Menu && end_ == End::menu)) {
            event->accept();
            return true;
        }
    }
    const bool handled = QListView::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measure();
    return handled;
}

bool RecordRowsView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (!index.isValid())
            return PageListView::viewportEvent(event);
        QString tip;
        if (endButtonRect(index.row()).contains(help->pos())) {
            tip = endText(end_);
        } else {
            // The whole text of a row cut short.
            const RowLook &shown = look(index.row());
            const Parts parts = partsOf(visualRect(index), shown, fontMetrics(), rowInset_, endRoomOf(end_), subtitleDrop_);
            if (fontMetrics().horizontalAdvance(shown.title) > parts.title.width() ||
                fontMetrics().horizontalAdvance(shown.subtitle) > parts.subtitle.width())
                tip = spokenText(shown);
            else
                tip = shown.toolTip;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(tip), viewport());
        return true;
    }
    return PageListView::viewportEvent(event);
}

void RecordRowsView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        switch (event->key()) {
        case Qt::Key_Delete:
            if (end_ != End::none) {
                Q_EMIT deleteRequested(current.row());
                return;
            }
            break;
        case Qt::Key_Menu:
            if (end_ == End::menu) {
                const QRect at = endButtonRect(current.row());
                Q_EMIT menuRequested(current.row(), viewport()->mapToGlobal(at.bottomLeft()), true);
                return;
            }
            break;
        default:
            break;
        }
    }
    PageListView::keyPressEvent(event);
}

void RecordRowsView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    pressedButton_ = index.isValid() && event->button() == Qt::LeftButton && endButtonRect(index.row()).contains(at);
    PageListView::mousePressEvent(event);
}

void RecordRowsView::rowClicked(int row, const QPoint &at)
{
    // A press on the end button acts only when it is let go over the button too.
    if (!pressedButton_) {
        PageListView::rowClicked(row, at);
        return;
    }
    if (!endButtonRect(row).contains(at))
        return;
    if (end_ == End::remove)
        Q_EMIT deleteRequested(row);
    else if (end_ == End::menu)
        Q_EMIT menuRequested(row, viewport()->mapToGlobal(endButtonRect(row).bottomLeft()), false);
}

void RecordRowsView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const int row = index.isValid() ? index.row() : -1;
    setHover(row, row >= 0 && endButtonRect(row).contains(at));
}

void RecordRowsView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    setHover(-1, false);
}

void RecordRowsView::setHover(int row, bool onButton)
{
    if (row == hoverRow_ && onButton == hoverButton_)
        return;
    hoverRow_ = row;
    hoverButton_ = onButton;
    viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

} // namespace peld
