#pragma once

#include <QString>
#include <QStringList>

namespace peld {

// The one rule by which sync trusts the stored name of a photo or document file: 1 to 200
// UTF-16 code units, no "/", "\" or NUL, not starting with ".", and an extension (from the
// last "." on, compared in lower case) among `allowedExtensions` (each with its ".").
// Only a name it accepts is ever joined to a folder path.
bool isSafeFileName(const QString &name, const QStringList &allowedExtensions);

} // namespace peld
