#include "ui/common/link_label.h"

#include <QFocusEvent>
#include <QRegularExpression>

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
    if (event->reason() == Qt::TabFocusReason)
        link_ = 0;
    else if (event->reason() == Qt::BacktabFocusReason)
        link_ = linkCount() - 1;
    QLabel::focusInEvent(event);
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
