#pragma once

#include "ui/common/notice.h"

namespace peld::test {

// The text of the notice shown in the window holding `w`, or nothing when none is shown.
inline QString noticeText(QWidget *w)
{
    Notice *notice = Notice::of(w);
    return notice && notice->isVisible() ? notice->text() : QString();
}

} // namespace peld::test
