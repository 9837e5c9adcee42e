#pragma once

#include "ui/common/spacing.h"

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace peld {

// The body most screens use: a vertical scroll area holding one column, centred, at
// most `maxWidth` wide, with `margin` around it. Add the screen's parts to `column`.
struct CentredColumn {
    QScrollArea *scrollArea;
    QWidget *content;
    QVBoxLayout *column;
};
CentredColumn makeCentredColumn(int maxWidth = 480, int margin = Spacing::padding::widePage);

} // namespace peld
