#pragma once

#include <QString>
#include <QStringList>

namespace peld {

// The one rule for the name of a stored photo or document file, kept by the photo and
// document stores and by sync alike: a name that fails it is never joined to a folder,
// so no file is read, written or deleted for it. It holds when the name
//  - has 1 to 200 (`maxStoredFileNameUnits`) UTF-16 code units, all of them valid UTF-16;
//  - holds no "/", "\", ":", no other character Windows refuses in a name (< > " | ? *),
//    no control character (NUL, line feed...) and no format character (a right-to-left
//    override, a zero-width space...), which would hide or reorder what is shown;
//  - does not begin with "." and holds no "..";
//  - is not a Windows device name (CON, NUL.jpg, com1.png, "aux .pdf"...);
//  - ends in an extension, from its last "." on and compared in lower case, among
//    `allowedExtensions` (each with its ".").
// The names the stores give (a UUID and a lower-case extension) always pass.
inline constexpr qsizetype maxStoredFileNameUnits = 200;
bool isSafeFileName(const QString &name, const QStringList &allowedExtensions);

} // namespace peld
