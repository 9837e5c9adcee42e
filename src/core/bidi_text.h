#pragma once

#include <QString>

namespace peld {

// Record text set inside PELD's own sentence or beside its own words, so that it cannot
// turn their direction: a right-to-left name, or an override left open (U+202E), reorders
// only itself.
//
//     tr("Delete %1?").arg(isolated(garage.name));
//     isolated(vehicleName) + QStringLiteral("  -  ") + whenText;
//
// Text that holds no right-to-left letter and no direction mark comes back as it is (it
// cannot turn anything); any other text comes back between U+2068 and U+2069.
QString isolated(const QString &text);

// For one-line places (a title, a list row, a drop-down entry, a notification line): each
// line break a space.
QString oneLine(const QString &text);
// Record text set on one line beside PELD's words: oneLine, then isolated.
QString isolatedLine(const QString &text);

// A line of PELD's that begins with record text (a heading, a table cell, a drop-down
// entry): U+200E in front when it begins with an isolate. Qt's rich text and tooltips take
// a line's direction from its first letter, also one inside an isolate, and an Arabic
// name first would turn the whole line right to left; the mark keeps PELD's order.
QString leftToRightStart(const QString &line);

// For places that must hold no direction control at all (a file name): `text` without the
// marks and controls that turn text (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069). Letters of either direction stay.
QString withoutDirectionControls(const QString &text);

} // namespace peld
