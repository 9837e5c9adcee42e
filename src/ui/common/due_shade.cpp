#include "ui/common/due_shade.h"

#include "ui/common/theme.h"

namespace peld {

std::optional<QColor> dueShade(DueColour colour, const Theme &theme)
{
    switch (colour) {
    case DueColour::none:
        return std::nullopt;
    case DueColour::red:
        return QColor::fromRgba(theme.dark ? 0xFFE57373 : 0xFFD32F2F);
    case DueColour::orange:
        // The usual light orange (0xFFEF6C00) is only 3.1:1 on white: a deeper one is used.
        return QColor::fromRgba(theme.dark ? 0xFFFFB74D : 0xFFB35C00);
    }
    return std::nullopt;
}

} // namespace peld
