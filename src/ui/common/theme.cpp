#include "ui/common/theme.h"

#include <QLineEdit>
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextCharFormat>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace peld {

namespace {

const QColor white(0xFF, 0xFF, 0xFF);
const QColor black(0, 0, 0);
const QColor teal700(0x00, 0x79, 0x6B);
const QColor teal800(0x00, 0x69, 0x5C);
const QColor amber(0xFF, 0xC1, 0x07);
const QColor ink(0x21, 0x21, 0x21);
// Unselected rail labels: set apart from the selected ones, and still readable.
const QColor railLabelWhite(0xFF, 0xFF, 0xFF, 0xE6);

QColor argb(quint32 value) { return QColor::fromRgba(value); }

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

void setNavigation(Theme &t, const QColor &barBackground)
{
    t.navBackground = barBackground;
    t.navIndicator = amber;
    t.navLabel = white;
    t.navIcon = white;
    t.navIconSelected = ink;
    t.railBackground = barBackground;
    t.railIndicator = amber;
    t.railLabel = railLabelWhite;
    t.railLabelSelected = white;
    t.railIcon = white;
    t.railIconSelected = ink;
}

Theme state_ = buildAppTheme();

QString css(const QColor &c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

QColor adjustedUntil(QColor colour, double step, const std::function<bool(const QColor &)> &readable)
{
    QColor hsl = colour.toHsl();
    while (!readable(hsl.toRgb())) {
        const float next = hsl.lightnessF() + float(step);
        if (next < 0 || next > 1)
            break;
        hsl.setHslF(hsl.hslHueF() < 0 ? 0 : hsl.hslHueF(), hsl.hslSaturationF(), next);
    }
    return hsl.toRgb();
}

namespace {

// Every pair of text over background at least 4.5:1.
bool allReadable(std::initializer_list<std::pair<QColor, QColor>> pairs)
{
    return std::all_of(pairs.begin(), pairs.end(),
                       [](const auto &pair) { return contrastRatio(pair.first, pair.second) >= 4.5; });
}

// Tells whoever follows the theme that a new one is in place.
class ThemeSignal final : public QObject {
    Q_OBJECT
public:
    static ThemeSignal &instance()
    {
        static ThemeSignal signal;
        return signal;
    }
Q_SIGNALS:
    void changed();
};

void repolish(QWidget *widget)
{
    // A widget not yet polished takes its properties into account when it first is;
    // polishing it now would only match the style sheet twice.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

constexpr int fieldRingWidth = 3;
// Between a one-line field's ring and its text, beyond Fusion's own margin: at the sides a
// pixel more, as a text scrolled sideways is drawn into Fusion's margin.
constexpr int lineTextGap = 2;

// A tool button showing its text: Fusion draws the ring three pixels in, over the icon and
// text it lays out two pixels in. Those keep two pixels clear inside the ring instead.
constexpr int toolButtonRingInset = 3;
constexpr int toolButtonContentInset = toolButtonRingInset + 2 + 2;

bool isToolButtonWithText(const QWidget *widget)
{
    const auto *button = qobject_cast<const QToolButton *>(widget);
    return button && button->toolButtonStyle() != Qt::ToolButtonIconOnly && !button->text().isEmpty();
}

bool isManyLines(const QWidget *widget)
{
    return widget && (widget->inherits("QPlainTextEdit") || widget->inherits("QTextEdit"));
}

// The ring of a field or drop-down with the keyboard: three pixels over the border line and
// the pixels either side of it, each of which changes from the surface, the thin outline or
// the field's own background to the ring's colour.
void drawFieldRing(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(fieldRingColour(), fieldRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5));
    painter.restore();
}

// Fusion draws the borders of tick boxes, radio buttons, text fields, drop-downs, their lists and menus in a
// shade of the window colour, which almost vanishes on a dark background. They take the
// theme's outline colour instead (3:1 or more against the surfaces of either mode); a field with the focus
// keeps Fusion's highlighted border.
class ThemeStyle final : public QProxyStyle {
public:
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // A one-line field's text keeps clear of the ring the keyboard brings (Fusion puts it
    // a pixel inside the border); a field that sets margins of its own keeps them.
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (auto *line = qobject_cast<QLineEdit *>(widget); line && line->textMargins().isNull())
            line->setTextMargins(lineTextMargins());
    }
    using QProxyStyle::polish;

    // A drop-down is as tall as a one-line field beside it, whose text has that room more.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize hint = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_ComboBox)
            hint.rheight() += 2 * lineTextGap;
        if (type == CT_ToolButton && isToolButtonWithText(widget)) {
            const int more = 2 * (toolButtonContentInset - QProxyStyle::pixelMetric(PM_DefaultFrameWidth, option, widget));
            hint += QSize(more, more);
        }
        return hint;
    }

    // A text field of several lines keeps room for the whole ring round its text, with or
    // without the keyboard, so that nothing moves when the ring comes.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_DefaultFrameWidth && isManyLines(widget))
            return fieldRingWidth;
        if (metric == PM_DefaultFrameWidth && isToolButtonWithText(widget))
            return toolButtonContentInset;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The link a label's keyboard is on: in the ring's colour, as a selection is,
        // instead of a dotted line in the text's.
        if (hint == SH_TextControl_FocusIndicatorTextCharFormat) {
            if (auto *variant = qstyleoption_cast<QStyleHintReturnVariant *>(returnData)) {
                QTextCharFormat format;
                format.setBackground(focusRingColour());
                format.setForeground(Theme::current().onPrimary);
                variant->variant = format;
                return 1;
            }
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_FrameFocusRect)
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool focused = option->state & State_HasFocus;
        const bool keyboardFocus = focused && (option->state & State_KeyboardFocusChange);
        const QRect r = option->rect;
        // Over Fusion's own border, along the same line.
        const auto border = [painter](const QColor &colour, qreal shift, const std::function<void()> &draw) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, shift != 0);
            painter->translate(shift, shift);
            painter->setPen(colour);
            painter->setBrush(Qt::NoBrush);
            draw();
            painter->restore();
        };
        const QColor outline = Theme::current().outline;
        switch (element) {
        case PE_PanelMenu:
        case PE_FrameMenu:
            // A drop-down's list and a menu: Fusion's edge is a shade of the window colour,
            // lost against a dark screen, so the list would seem to float over the form.
            border(outline, 0, [&] { painter->drawRect(r.adjusted(0, 0, -1, -1)); });
            return;
        case PE_IndicatorCheckBox:
            if (!keyboardFocus)
                border(outline, 0.5, [&] { painter->drawRect(r.adjusted(0, 0, -1, -1)); });
            return;
        case PE_IndicatorRadioButton:
            if (!keyboardFocus)
                border(outline, -0.5, [&] {
                    const qreal radius = (r.width() + (r.width() + 1) % 2) / 2.0 - 1;
                    painter->drawEllipse(QPointF(r.center()) + QPointF(1, 1), radius, radius);
                });
            return;
        case PE_PanelButtonCommand: {
            // Drop-downs and plain buttons (the styled button looks draw their own).
            const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            const bool flat = button && (button->features & QStyleOptionButton::Flat);
            if (!flat && !keyboardFocus && !(option->state & State_Sunken))
                border(outline, 0.5, [&] { painter->drawRoundedRect(r.adjusted(0, 1, -1, -1), 2, 2); });
            // A drop-down with the keyboard: the ring, two pixels thick, so it stands out from
            // the others' thin outline in either mode.
            else if (keyboardFocus && widget && widget->inherits("QComboBox"))
                drawFieldRing(*painter, r);
            return;
        }
        case PE_FrameFocusRect:
            // A button of ours has its ring in its border (the style sheet): one round its
            // text as well would cover the text's ends.
            if (widget && widget->inherits("QPushButton") && widget->property("variant").isValid())
                return;
            // Fusion's own is a faint wash of the highlight, lost on a dark background.
            if (option->state & State_KeyboardFocusChange)
                drawFocusRing(*painter, r, 3);
            return;
        case PE_FrameLineEdit:
            if (!focused)
                border(outline, 0.5, [&] { painter->drawRoundedRect(r.adjusted(0, 0, -1, -1), 2, 2); });
            else
                drawFieldRing(*painter, r);
            return;
        case PE_Frame:
            // The frame of a text field of several lines.
            if (isManyLines(widget)) {
                if (focused) {
                    drawFieldRing(*painter, r);
                } else {
                    painter->fillRect(r, option->palette.base());
                    border(outline, 0, [&] { painter->drawRect(r.adjusted(0, 0, -1, -1)); });
                }
            }
            return;
        default:
            return;
        }
    }
};

} // namespace

Theme buildAppTheme()
{
    Theme t;
    t.dark = false;
    t.primary = teal700;
    t.onPrimary = white;
    t.primaryContainer = argb(0xFF009688);
    t.onPrimaryContainer = black; // white on this teal is only 3.7:1
    t.secondary = t.secondaryContainer = amber;
    t.onSecondary = t.onSecondaryContainer = ink;
    t.error = argb(0xFFB00020);
    t.onError = white;
    t.errorContainer = argb(0xFFFFDAD6);
    t.onErrorContainer = argb(0xFF410002);
    t.surface = white;
    t.onSurface = ink;
    t.onSurfaceVariant = argb(0xFF49454F);
    t.surfaceContainerHighest = argb(0xFFE6E0E9);
    t.outline = argb(0xFF79747E);
    t.background = white;
    t.onBackground = black;
    t.screenBackground = white;
    t.cardBackground = argb(0xFFF7F2FA);
    t.dialogBackground = argb(0xFFF3EDF7); // light enough for the teal text buttons in dialogs
    t.disabled = withAlpha(ink, 0.38);
    t.inverseSurface = argb(0xFF322F35);
    t.onInverseSurface = argb(0xFFF5EFF7);
    t.appBarBackground = teal700;
    t.appBarForeground = white;
    t.fabBackground = amber;
    t.fabForeground = ink;
    setNavigation(t, teal700);
    return t;
}

Theme buildDarkTheme()
{
    Theme t;
    t.dark = true;
    t.primary = argb(0xFF4DB6AC);
    t.onPrimary = argb(0xFF00201C);
    t.primaryContainer = teal800;
    t.onPrimaryContainer = white;
    t.secondary = t.secondaryContainer = amber;
    t.onSecondary = t.onSecondaryContainer = ink;
    t.error = argb(0xFFEF9A9A);
    t.onError = black;
    t.errorContainer = argb(0xFF93000A);
    t.onErrorContainer = argb(0xFFFFDAD6);
    t.surface = argb(0xFF121212);
    t.onSurface = argb(0xFFE6E6E6);
    t.onSurfaceVariant = argb(0xFFCAC4D0);
    t.surfaceContainerHighest = argb(0xFF2A2A2A);
    t.outline = argb(0xFF938F99);
    t.background = argb(0xFF121212);
    t.onBackground = white;
    t.screenBackground = argb(0xFF121212);
    t.cardBackground = t.dialogBackground = argb(0xFF1E1E1E);
    t.disabled = withAlpha(argb(0xFFE6E6E6), 0.38);
    t.inverseSurface = argb(0xFFE6E1E5);
    t.onInverseSurface = argb(0xFF313033);
    t.appBarBackground = teal800;
    t.appBarForeground = white;
    t.fabBackground = amber;
    t.fabForeground = ink;
    setNavigation(t, teal800);
    return t;
}

Theme buildSeededTheme(const QColor &seed, bool dark)
{
    const QColor base = seed.toHsl();
    const float hue = base.hslHueF() < 0 ? 0.0f : base.hslHueF();
    const float sat = base.hslSaturationF();
    // A tone of the seed's hue: 0 is black, 1 is white.
    auto tone = [&](double lightness, double satScale = 1.0) {
        return QColor::fromHslF(hue, float(qMin(1.0, sat * satScale)), float(lightness)).toRgb();
    };
    Theme t = dark ? buildDarkTheme() : buildAppTheme();
    if (!dark) {
        t.primary = tone(0.40);
        t.onPrimary = white;
        t.primaryContainer = tone(0.90);
        t.onPrimaryContainer = tone(0.10);
        t.secondary = t.secondaryContainer = tone(0.85, 0.4);
        t.onSecondary = t.onSecondaryContainer = tone(0.10, 0.4);
        t.surface = t.background = t.screenBackground = tone(0.98, 0.2);
        t.onSurface = t.onBackground = tone(0.10, 0.1);
        t.onSurfaceVariant = tone(0.30, 0.1);
        t.surfaceContainerHighest = tone(0.90, 0.1);
        t.cardBackground = tone(0.96, 0.15);
        t.dialogBackground = tone(0.93, 0.15);
        t.appBarBackground = t.surface;
        t.appBarForeground = t.onSurface;
    } else {
        t.primary = tone(0.80);
        t.onPrimary = tone(0.20);
        t.primaryContainer = tone(0.30);
        t.onPrimaryContainer = tone(0.90);
        t.secondary = t.secondaryContainer = tone(0.30, 0.4);
        t.onSecondary = t.onSecondaryContainer = tone(0.90, 0.4);
        t.surface = t.background = t.screenBackground = tone(0.06, 0.2);
        t.onSurface = t.onBackground = tone(0.90, 0.1);
        t.onSurfaceVariant = tone(0.80, 0.1);
        t.surfaceContainerHighest = tone(0.22, 0.1);
        t.cardBackground = t.dialogBackground = tone(0.12, 0.15);
        t.appBarBackground = t.surface;
        t.appBarForeground = t.onSurface;
    }
    // The seed's own tones need not be readable: move the primary (text buttons and links,
    // and the bars and filled buttons under white text) until it is, then the rest.
    const double away = dark ? 0.01 : -0.01;
    const QColor onPrimary = t.onPrimary;
    t.primary = adjustedUntil(t.primary, away, [&](const QColor &c) {
        return allReadable({{onPrimary, c}, {c, t.surface}, {c, t.cardBackground}, {c, t.dialogBackground}});
    });
    t.primaryContainer = adjustedUntil(t.primaryContainer, -away, [&](const QColor &c) {
        return allReadable({{t.onPrimaryContainer, c}});
    });
    t.fabBackground = t.primaryContainer;
    t.fabForeground = t.onPrimaryContainer;
    t.disabled = withAlpha(t.onSurface, 0.38);
    // White navigation labels need a dark bar; in dark mode the primary is light.
    setNavigation(t, adjustedUntil(dark ? t.primaryContainer : t.primary, -0.01, [&](const QColor &c) {
                      return allReadable({{white, c}, {railLabelWhite, c}});
                  }));
    return t;
}

const Theme &Theme::current() { return state_; }

QString themeStyleSheet(const Theme &t)
{
    const QString disabledFill = css(withAlpha(t.onSurface, 0.12));
    return QStringLiteral(
               "QWidget#appBar { background: %1; }"
               "QWidget#appBar QLabel { color: %2; font-size: 18px; font-weight: 500; }"
               "QWidget#appBar QToolButton { color: %2; border: none; padding: 6px; }"
               "QPushButton[variant=\"filled\"] { background: %3; color: %4; border: none;"
               " border-radius: 18px; padding: 8px 24px; min-height: 20px; }"
               "QPushButton[variant=\"tonal\"] { background: %5; color: %6; border: none;"
               " border-radius: 18px; padding: 8px 24px; min-height: 20px; }"
               "QPushButton[variant=\"danger\"] { background: %7; color: %8; border: none;"
               " border-radius: 18px; padding: 8px 24px; min-height: 20px; }"
               "QPushButton[variant=\"filled\"]:disabled, QPushButton[variant=\"tonal\"]:disabled,"
               " QPushButton[variant=\"danger\"]:disabled { background: %9; color: %10; }"
               "QPushButton[variant=\"text\"] { background: transparent; color: %3; border: none;"
               " padding: 8px 12px; }"
               "QPushButton[variant=\"outlined\"] { background: transparent; color: %3; border: 1px solid %13;"
               " border-radius: 18px; padding: 7px 23px; min-height: 20px; }"
               "QPushButton[variant=\"outlined\"]:disabled { color: %10; }"
               "QPushButton[variant=\"text\"]:disabled { color: %10; }"
               "QLabel[role=\"error\"] { color: %7; }"
               "QLabel[role=\"secondary\"] { color: %11; }"
               "QLabel[role=\"disabled\"] { color: %10; }"
               "QLabel[role=\"title\"] { font-size: 16px; font-weight: 500; }"
               "QLabel[role=\"disabledTitle\"] { font-size: 16px; font-weight: 500; color: %10; }"
               "QLabel[role=\"heading\"] { font-size: 20px; font-weight: 500; }"
               "QLabel[role=\"footer\"] { font-size: 11px; color: %11; }"
               "QFrame[role=\"divider\"] { background: %12; max-height: 1px; min-height: 1px; border: none; }"
               "QFrame[role=\"outlined\"] { border: 1px solid %13; border-radius: 4px; }"
               "QFrame[role=\"card\"] { background: %14; border-radius: 12px; }"
               "QFrame[role=\"dangerCard\"] { background: %15; border-radius: 12px; }"
               "QLabel#notice { background: %16; color: %17; border-radius: 4px; padding: 14px 16px; }"
               "QDialog { background: %18; }"
               "QDialog[role=\"dismissible\"] { border: 1px solid %13; }"
               "QFrame[role=\"tableHeader\"] { background: %19; }"
               "QFrame[role=\"tableHeader\"] QLabel { color: %20; font-weight: bold; }"
               "QFrame[role=\"highlight\"] { background: %21; }"
               "QFrame[role=\"highlight\"] QLabel { color: %6; }"
               "QLabel[role=\"small\"] { font-size: 12px; }"
               "QLabel[role=\"link\"] { font-size: 12px; color: %3; text-decoration: underline; }"
               // Where the keyboard is, on the controls whose look replaces the style's own
               // focus frame.
               // A filled button's ring is in its text's colour, which stands out from its fill.
               "QPushButton[variant=\"filled\"]:focus, QPushButton[variant=\"tonal\"]:focus,"
               " QPushButton[variant=\"danger\"]:focus, QPushButton[variant=\"outlined\"]:focus"
               " { border: 2px solid %22; padding: 6px 22px; }"
               "QPushButton[variant=\"filled\"]:focus { border-color: %4; }"
               "QPushButton[variant=\"tonal\"]:focus { border-color: %6; }"
               "QPushButton[variant=\"danger\"]:focus { border-color: %8; }"
               "QPushButton[variant=\"text\"]:focus { border: 2px solid %22; border-radius: 18px; padding: 6px 10px; }"
               "QWidget#appBar QToolButton:focus { border: 2px solid %2; border-radius: 6px; padding: 4px; }"
               "QFrame#dateField:focus { border: 2px solid %3; }")
        .arg(css(t.appBarBackground), css(t.appBarForeground), css(t.primary), css(t.onPrimary),
             css(t.secondaryContainer), css(t.onSecondaryContainer), css(t.error), css(t.onError), disabledFill)
        .arg(css(t.disabled), css(t.onSurfaceVariant), css(t.surfaceContainerHighest), css(t.outline),
             css(t.cardBackground), css(withAlpha(t.errorContainer, 0.35)), css(t.inverseSurface),
             css(t.onInverseSurface), css(t.dialogBackground))
        .arg(css(t.primary), css(t.onPrimary), css(t.secondaryContainer), css(t.onSurface));
}

void applyTheme(const Theme &theme)
{
    state_ = theme;
    // Made once; the application owns it (and deletes it should another style replace it).
    static QPointer<QStyle> style;
    if (!style) {
        style = new ThemeStyle;
        QApplication::setStyle(style);
    }

    QPalette p;
    p.setColor(QPalette::Window, theme.screenBackground);
    p.setColor(QPalette::WindowText, theme.onSurface);
    p.setColor(QPalette::Base, theme.surface);
    p.setColor(QPalette::AlternateBase, theme.surfaceContainerHighest);
    p.setColor(QPalette::Text, theme.onSurface);
    p.setColor(QPalette::PlaceholderText, theme.onSurfaceVariant);
    p.setColor(QPalette::Button, theme.surface);
    p.setColor(QPalette::ButtonText, theme.primary);
    p.setColor(QPalette::Highlight, theme.primary);
    p.setColor(QPalette::HighlightedText, theme.onPrimary);
    p.setColor(QPalette::ToolTipBase, theme.inverseSurface);
    p.setColor(QPalette::ToolTipText, theme.onInverseSurface);
    p.setColor(QPalette::Link, theme.primary);
    p.setColor(QPalette::BrightText, theme.error);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, theme.disabled);
    QApplication::setPalette(p);
    qApp->setStyleSheet(themeStyleSheet(theme));
    Q_EMIT ThemeSignal::instance().changed();
}

void followTheme(QWidget *widget, std::function<void()> apply)
{
    apply();
    QObject::connect(&ThemeSignal::instance(), &ThemeSignal::changed, widget, std::move(apply));
}

QColor focusRingColour() { return Theme::current().primary; }

QMargins lineTextMargins() { return {lineTextGap + 1, lineTextGap, lineTextGap + 1, lineTextGap}; }

QColor fieldRingColour()
{
    // The ring covers the outline too: the primary taken darker (lighter in dark mode) until
    // it stands out 3:1 from the outline as well as from every surface a field sits on.
    const Theme &t = Theme::current();
    const std::initializer_list<QColor> under{t.outline, t.surface, t.screenBackground, t.cardBackground,
                                              t.dialogBackground};
    // Measured as the screen shows it, in whole steps of each channel.
    const auto standsOut = [&under](const QColor &c) {
        const QColor shown(c.rgb());
        return std::all_of(under.begin(), under.end(),
                           [&shown](const QColor &u) { return contrastRatio(shown, u) >= 3.0; });
    };
    const QColor ring = QColor(adjustedUntil(t.primary, t.dark ? 0.01 : -0.01, standsOut).rgb());
    // A light outline in dark mode may leave room only for white itself.
    return standsOut(ring) ? ring : (t.dark ? white : black);
}

void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(focusRingColour(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

double contrastRatio(const QColor &foreground, const QColor &background)
{
    const double a = foreground.alphaF();
    const QColor blended = QColor::fromRgbF(float(foreground.redF() * a + background.redF() * (1 - a)),
                                            float(foreground.greenF() * a + background.greenF() * (1 - a)),
                                            float(foreground.blueF() * a + background.blueF() * (1 - a)));
    const double l1 = luminance(blended);
    const double l2 = luminance(background);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

void setVariant(QWidget *widget, const char *variant)
{
    widget->setProperty("variant", QString::fromLatin1(variant));
    repolish(widget);
}

void setRole(QWidget *widget, const char *role)
{
    widget->setProperty("role", QString::fromLatin1(role));
    repolish(widget);
}

} // namespace peld

#include "theme.moc"
