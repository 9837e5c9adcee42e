#pragma once

#include "frame/format/due_colour.h"

#include <QColor>
#include <optional>

namespace peld {

struct Theme;

// The shade of a due colour in a theme: nothing for DueColour::none (the usual text
// colour applies). The shade of its status tone (status_colour.h): 4.5:1 or more on the
// screen and the card backgrounds.
std::optional<QColor> dueShade(DueColour colour, const Theme &theme);

} // namespace peld
