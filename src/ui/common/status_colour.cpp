#include "ui/common/status_colour.h"

#include "ui/common/theme.h"

#include <QLabel>

namespace peld {

namespace {

constexpr double readable = 4.5;

QColor shade(StatusTone tone, bool dark)
{
    switch (tone) {
    case StatusTone::green:
        return QColor::fromRgb(dark ? 0xFF81C784 : 0xFF388E3C);
    case StatusTone::grey:
        return QColor::fromRgb(dark ? 0xFFBDBDBD : 0xFF757575);
    case StatusTone::orange:
        return QColor::fromRgb(dark ? 0xFFFFB74D : 0xFFEF6C00);
    case StatusTone::red:
        return QColor::fromRgb(dark ? 0xFFE57373 : 0xFFD32F2F);
    }
    return {};
}

} // namespace

QColor statusColour(StatusTone tone, const Theme &theme)
{
    return adjustedUntil(shade(tone, theme.dark), theme.dark ? 0.01 : -0.01, [&theme](const QColor &colour) {
        return contrastRatio(colour, theme.cardBackground) >= readable;
    });
}

std::optional<StatusTone> toneOf(DueColour colour)
{
    switch (colour) {
    case DueColour::none:
        return std::nullopt;
    case DueColour::orange:
        return StatusTone::orange;
    case DueColour::red:
        return StatusTone::red;
    }
    return std::nullopt;
}

void paintStatus(QLabel *label, std::optional<StatusTone> tone)
{
    followTheme(label, [label, tone] {
        if (!tone) {
            label->setStyleSheet(QString());
            return;
        }
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 600; }")
                                 .arg(statusColour(*tone, Theme::current()).name()));
    });
}

} // namespace peld
