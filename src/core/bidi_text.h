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

} // namespace peld
