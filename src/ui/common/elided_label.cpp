/*
 * `elidedKeepingEnd` fits a line into a width, cutting `text` while keeping `kept` whole.
 * ElidedLabel stores the full `text + kept` in QLabel, so text() stays whole. The label paints
 * shownText, which is elided to the width inside its contents margins. The tooltip and accessible
 * description are refreshed whenever the width, font or style may change the cut, and each is
 * changed only when the label set it or it is empty.
 */
#include "ui/common/elided_label.h"

#include "ui/common/record_text.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace peld {

QString elidedKeepingEnd(const QFontMetrics &metrics, const QString &text, const QString &kept, int width)
{
    const QString full = text + kept;
    // A line that fits comes back unchanged.
    if (metrics.horizontalAdvance(full) <= width)
        return full;
    const int room = width - metrics.horizontalAdvance(kept);
    // With no kept part, or with less room for `text` than "M…" takes, the whole line is cut at
    // its end. For example, width 200 with `kept` at 120 px leaves a room of 80.
    if (kept.isEmpty() || room < metrics.horizontalAdvance(QStringLiteral("M") + QChar(0x2026)))
        return metrics.elidedText(full, Qt::ElideRight, width);
    // Cut, then each isolate the cut left open closed again: the kept words stay outside.
    QString cut = metrics.elidedText(text, Qt::ElideRight, room);
    int open = 0;
    for (const QChar c : cut) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
            ++open;
        else if (c.unicode() == 0x2069 && open > 0)
            --open;
    }
    return cut + QString(open, QChar(0x2069)) + kept;
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Plain text, so record text is never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    setText(text, QString());
}

void ElidedLabel::setText(const QString &text, const QString &kept)
{
    kept_ = kept;
    // `kept_` is stored so shownText can split the line again at the same place.
    QLabel::setText(text + kept);
    refreshToolTip();
}

QRect ElidedLabel::textRect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString ElidedLabel::shownText() const
{
    // Line breaks would make a second line that a one-line label has no room for.
    const QString line = oneLine(text());
    // Splits off `kept_` only if the one-line form still ends with it; otherwise the whole line is
    // cut at its end.
    if (!kept_.isEmpty() && line.endsWith(kept_))
        return elidedKeepingEnd(fontMetrics(), line.chopped(kept_.size()), kept_, textRect().width());
    return fontMetrics().elidedText(line, Qt::ElideRight, textRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    // One line, whatever line breaks the text holds.
    const QMargins around = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    // The hint asks for the full one-line width, while minimumSizeHint lets layouts shrink the
    // label well below it.
    return {metrics.horizontalAdvance(oneLine(text())) + around.left() + around.right() + 2 * margin(),
            metrics.height() + around.top() + around.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = sizeHint();
    const QMargins around = contentsMargins();
    // The first two characters and an ellipsis, so "Garage" asks for the width of "Ga…"; qMin
    // keeps a shorter text from asking for more.
    const int few = fontMetrics().horizontalAdvance(text().left(2) + QChar(0x2026)) + around.left() + around.right()
                    + 2 * margin();
    return {qMin(full.width(), few), full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // visualAlignment mirrors left and right alignment in right-to-left layouts.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, textRect(), int(align), palette(), isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // A new width can start or end the cut, so the tooltip follows it.
    refreshToolTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A font or style change alters the text widths and so the cut.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refreshToolTip();
}

void ElidedLabel::refreshToolTip()
{
    // A tooltip someone else gave the label is left alone.
    if (!ownToolTip_ && !toolTip().isEmpty())
        return;
    const bool cut = isElided();
    // The tooltip holds the whole text only while it is cut, and is cleared once it fits.
    setToolTip(cut ? plainToolTip(text()) : QString());
    ownToolTip_ = cut;
    // Without a description of its own, a screen reader would read the tooltip's markup.
    if (ownDescription_ || accessibleDescription().isEmpty()) {
        const QString description = cut ? text() : QString();
        // The description is set only when it differs from the present one.
        if (description != accessibleDescription())
            setAccessibleDescription(description);
        ownDescription_ = cut;
    }
}

} // namespace peld
