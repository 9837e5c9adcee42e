#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include <functional>

class QPainter;
class QRectF;
class QWidget;

namespace peld {

// A complete look: named colour roles, applied to the application as a palette plus one
// style sheet. Widgets mark themselves with the "variant" and "role" properties below
// (see setVariant/setRole) instead of carrying colours of their own.
struct Theme {
    bool dark = false;

    QColor primary, onPrimary;
    QColor primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary;
    QColor secondaryContainer, onSecondaryContainer;
    QColor error, onError;
    QColor errorContainer, onErrorContainer;
    QColor surface, onSurface;
    QColor onSurfaceVariant; // secondary text
    QColor surfaceContainerHighest;
    QColor outline;
    QColor background, onBackground;
    QColor screenBackground;
    QColor cardBackground, dialogBackground;
    QColor disabled; // text and icons of disabled elements
    QColor inverseSurface, onInverseSurface; // short notices

    QColor appBarBackground, appBarForeground;
    QColor fabBackground, fabForeground;

    QColor navBackground, navIndicator, navLabel, navIcon, navIconSelected;
    QColor railBackground, railIndicator, railLabel, railLabelSelected, railIcon, railIconSelected;

    // The theme last given to applyTheme (the light theme before that).
    static const Theme &current();
};

Theme buildAppTheme();
Theme buildDarkTheme();
// A theme whose colours all derive from one seed colour.
Theme buildSeededTheme(const QColor &seed, bool dark = false);

// Gives the whole application this look.
void applyTheme(const Theme &theme);

// For colours a widget bakes in (icons drawn into pixmaps, painted fills): runs `apply`
// now and again whenever a new theme reaches `widget`, for as long as it lives.
void followTheme(QWidget *widget, std::function<void()> apply);

// The contrast of text or an icon in `foreground` over `background` (1 to 21), with a
// translucent foreground blended over the background first.
double contrastRatio(const QColor &foreground, const QColor &background);

// `colour` moved in HSL lightness by `step` at a time (below zero: darker) until `readable`
// accepts it, or as far as lightness goes: how every shade of the theme and every status
// colour is made to read against what it is drawn on.
QColor adjustedUntil(QColor colour, double step, const std::function<bool(const QColor &)> &readable);

// Where the keyboard is, on every control: the colour of the ring (3:1 or more against
// the screens, cards and dialogs of either mode), and the ring itself, two pixels wide
// just inside `rect`, for the controls that paint themselves.
QColor focusRingColour();
void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius = 4);
// The colour of the thicker ring of a text field or drop-down, drawn over its outline: 3:1 or
// more against that outline as well.
QColor fieldRingColour();
// Between a one-line field's border and its text, so that the ring keeps clear of the text:
// what the theme gives every field that sets no margins of its own.
QMargins lineTextMargins();

// The style sheet applyTheme installs (exposed for tests and previews).
QString themeStyleSheet(const Theme &theme);

// Button looks: "filled" (primary), "tonal", "danger" (error colours), "outlined" (a thin
// border round primary text), "text" (flat).
void setVariant(QWidget *widget, const char *variant);
// Label and frame looks: "error", "secondary", "disabled", "title", "heading",
// "divider", "outlined", "card", "dangerCard", "footer", "small", "link", and for table
// rows "tableHeader" (primary background, bold text on it) and "highlight".
void setRole(QWidget *widget, const char *role);

} // namespace peld
