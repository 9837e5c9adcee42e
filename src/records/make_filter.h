#pragma once

#include <QStringList>

namespace peld {

// The makes to show for a search text: with the search trimmed and lower-cased, every
// make whose lower-cased form begins with it, then every other make that contains it,
// each group in the order of `makes`. An empty search gives `makes` unchanged.
QStringList filterMakes(const QStringList &makes, const QString &search);

} // namespace peld
