#pragma once

#include <QString>

namespace peld {

// Whether a text looks like a mail address: once trimmed, something without "@" or
// white space, an "@", then such text with at least one point inside.
bool isPlausibleEmail(const QString &text);

} // namespace peld
