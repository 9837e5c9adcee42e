#pragma once

#include <QString>

namespace peld {

// Creates `folder` with any missing parents; each folder it creates is readable only by
// the owner (0700), as the files inside hold private records. Folders that already exist
// keep their permissions. False when the folder could not be made.
bool makeOwnerOnlyFolder(const QString &folder);

} // namespace peld
