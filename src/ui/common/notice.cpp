#include "ui/common/notice.h"

#include "ui/accessibility/announce.h"

#include <QEvent>

namespace peld {

namespace {
constexpr const char *keepClearProperty = "peldNoticeKeepsClear";
constexpr int edgeGap = 16;
constexpr int widest = 640;
constexpr int narrowest = 120;
} // namespace

void Notice::keepClearOf(QWidget *widget) { widget->setProperty(keepClearProperty, true); }

Notice::Notice(QWidget *window) : QLabel(window)
{
    setObjectName(QStringLiteral("notice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    setVisible(false);
    exposeAccessibleControl();
}

Notice *Notice::of(QWidget *anyWidget)
{
    QWidget *window = anyWidget ? anyWidget->window() : nullptr;
    return window ? window->findChild<Notice *>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly) : nullptr;
}

void Notice::present(const QString &text)
{
    setText(text);
    setAccessibleName(text);
    place();
    setVisible(true);
    raise();
    announce(this);
}

void Notice::place()
{
    const QWidget *window = parentWidget();
    // The style sheet's padding counts only once the label is polished: measured before,
    // the padding would take the room of the text.
    ensurePolished();
    const int width = qBound(qMin(narrowest, window->width()), window->width() - 2 * edgeGap, widest);
    const int height = qMax(heightForWidth(width), minimumSizeHint().height());
    int bottom = window->height() - edgeGap;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (const QWidget *kept : children) {
        if (kept->property(keepClearProperty).toBool() && kept->isVisible())
            bottom = qMin(bottom, kept->mapTo(window, QPoint(0, 0)).y() - edgeGap / 2);
    }
    setGeometry((window->width() - width) / 2, qMax(0, bottom - height), width, height);
}

bool Notice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && isVisible()) {
        if (event->type() == QEvent::Resize)
            place();
        // A screen put into the window while the notice shows would otherwise cover it.
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QLabel::eventFilter(watched, event);
}

void Notice::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new theme or font changes the room the text takes.
    if (isVisible() && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange))
        place();
}

} // namespace peld
