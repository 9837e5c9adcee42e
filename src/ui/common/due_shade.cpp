#include "ui/common/due_shade.h"

#include "ui/common/status_colour.h"

namespace peld {

std::optional<QColor> dueShade(DueColour colour, const Theme &theme)
{
    // One shade per due colour on every screen: the status tone's, which reads at 4.5:1 on
    // the card background as well as on the screen's.
    const std::optional<StatusTone> tone = toneOf(colour);
    if (!tone)
        return std::nullopt;
    return statusColour(*tone, theme);
}

} // namespace peld
