#pragma once

#include "ui/common/notice.h"
#include "ui/common/theme.h"

#include <QImage>
#include <QWidget>

namespace peld::test {

// The text of the notice shown in the window holding `w`, or nothing when none is shown.
inline QString noticeText(QWidget *w)
{
    Notice *notice = Notice::of(w);
    return notice && notice->isVisible() ? notice->text() : QString();
}

// Why the notice of the window holding `w` cannot be read as it is drawn, or nothing when
// it can: it shows above everything else in the window, inside it, with room for its
// whole text, and its text is drawn there at 4.5:1 or more against its background.
inline QString unreadableNotice(QWidget *w)
{
    Notice *notice = Notice::of(w);
    if (!notice || !notice->isVisible())
        return QStringLiteral("no notice shows");
    if (notice->text().trimmed().isEmpty())
        return QStringLiteral("the notice has no text");
    QWidget *window = notice->window();
    QWidget *top = nullptr;
    for (QObject *child : window->children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow() && widget->isVisible())
            top = widget;
    if (top != notice)
        return QStringLiteral("covered by %1").arg(top->metaObject()->className());
    if (!window->rect().contains(notice->geometry()))
        return QStringLiteral("reaches outside the window");
    if (notice->height() < notice->heightForWidth(notice->width()))
        return QStringLiteral("%1 high where its text needs %2").arg(notice->height()).arg(notice->heightForWidth(notice->width()));

    // What is drawn: the background at the middle of its left edge (inside the padding),
    // and the pixels that differ from it, which are the text.
    const QImage image = notice->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor background = image.pixelColor(4, image.height() / 2);
    QColor strongest = background;
    double best = 1;
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double ratio = contrastRatio(pixel, background);
            if (ratio > 2)
                drawn |= QRect(x, y, 1, 1);
            if (ratio > best) {
                best = ratio;
                strongest = pixel;
            }
        }
    const QRect needed = notice->fontMetrics().boundingRect(QRect(0, 0, notice->contentsRect().width(), 100000),
                                                            Qt::TextWordWrap, notice->text());
    if (drawn.isEmpty() || drawn.height() < needed.height() * 6 / 10 || drawn.width() < needed.width() * 6 / 10)
        return QStringLiteral("text drawn over %1x%2 where it needs %3x%4")
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(needed.width())
            .arg(needed.height());
    if (best < 4.5)
        return QStringLiteral("text %1 over %2 is only %3:1").arg(strongest.name(), background.name()).arg(best, 0, 'f', 2);
    return {};
}

} // namespace peld::test
