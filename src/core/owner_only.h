#pragma once

#include <QString>

namespace peld {

// Creates `folder` with any missing parents; each folder it creates is readable only by
// the owner (0700), as the files inside hold private records. Folders that already exist
// keep their permissions. False when the folder could not be made.
bool makeOwnerOnlyFolder(const QString &folder);

// Makes an empty file at `path` that only the owner may read or write, when nothing is
// there yet, so that what opens it next (the database engine, which would make it with
// the usual mode) never has it open to others, not even for a moment. True when a file
// is there now.
bool makeOwnerOnlyFile(const QString &path);

// Takes every right of the group and of others away from the file or folder at `path`,
// so that one made before PELD kept such things private (or copied in with a wider mode)
// is the owner's alone. True when it now is (or there is nothing at `path`).
bool keepToOwner(const QString &path);

// keepToOwner of `folder` and of every entry directly inside it.
bool keepFolderToOwner(const QString &folder);

} // namespace peld
