#include "ui/common/link_label.h"

#include <QFocusEvent>
#include <QRegularExpression>

#include <algorithm>

namespace peld {

LinkLabel::LinkLabel(const QString &html, QWidget *parent) : QLabel(html, parent)
{
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
}

int LinkLabel::linkCount() const
{
    static const QRegularExpression anchor(QStringLiteral("<a\\s"), QRegularExpression::CaseInsensitiveOption);
    return int(text().count(anchor));
}

void LinkLabel::focusInEvent(QFocusEvent *event)
{
    // The label puts the keyboard on its first link coming forwards, on its last coming back.
    const Qt::FocusReason reason = event->reason();
    QLabel::focusInEvent(event);
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return;
    // Qt's label marks a link only once Tab moves inside it: the one the keyboard is on
    // shows from the start.
    const int links = linkCount();
    link_ = -1;
    const int to = reason == Qt::TabFocusReason ? 0 : links - 1;
    while (link_ < to && QLabel::focusNextPrevChild(true))
        ++link_;
    link_ = std::max(link_, 0);
}

bool LinkLabel::focusNextPrevChild(bool next)
{
    // Past its last link (or before its first) the keyboard leaves the label, which Qt's
    // own label does not do for a lone link going back.
    const int to = link_ + (next ? 1 : -1);
    if (to >= 0 && to < linkCount() && QLabel::focusNextPrevChild(next)) {
        link_ = to;
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace peld
