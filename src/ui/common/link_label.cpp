#include "ui/common/link_label.h"

namespace peld {

LinkLabel::LinkLabel(const QString &html, QWidget *parent) : QLabel(html, parent)
{
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
}

bool LinkLabel::focusNextPrevChild(bool next)
{
    // The label moves its link focus itself; where it found no other link in that
    // direction (or stayed on the same one), the keyboard leaves the label.
    const int before = selectionStart();
    const QString link = selectedText();
    if (QLabel::focusNextPrevChild(next) && hasFocus() && hasSelectedText() &&
        (selectionStart() != before || selectedText() != link))
        return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace peld
