#pragma once

#include "frame/format/due_colour.h"

#include <QColor>

#include <optional>

class QLabel;

namespace peld {

struct Theme;

// The colours that mark a state in text: a policy's status, a due date.
enum class StatusTone { green, grey, orange, red };

// The tone's shade in `theme` (light: green 700, grey 600, orange 800, red 700; dark: the
// 300 shades, grey 400), darkened in the light theme or lightened in the dark one just
// enough to read at 4.5:1 on the card background.
QColor statusColour(StatusTone tone, const Theme &theme);

// The tone of a due colour; nothing for DueColour::none.
std::optional<StatusTone> toneOf(DueColour colour);

// Draws `label` in the tone and semi-bold (or in the usual colour and weight for
// nothing), again whenever the theme changes.
void paintStatus(QLabel *label, std::optional<StatusTone> tone);

} // namespace peld
