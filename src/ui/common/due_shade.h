#pragma once

#include "frame/format/due_colour.h"

#include <QColor>
#include <optional>

namespace peld {

struct Theme;

// The shade of a due colour in a theme: nothing for DueColour::none (the usual text
// colour applies). Both shades keep 4.5:1 on the theme's screen background.
std::optional<QColor> dueShade(DueColour colour, const Theme &theme);

} // namespace peld
