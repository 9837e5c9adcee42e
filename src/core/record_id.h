#pragma once

#include <QString>

namespace peld {

// A new record id: a random UUID of version 4 from the system's secure random source,
// in its 36-character text form with small hexadecimal letters.
QString newRecordId();

} // namespace peld
