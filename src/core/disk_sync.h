#pragma once

class QFileDevice;
class QString;

namespace peld {

// Whether the bytes written to `file` (open, flushed) have reached the disk: the step
// before a rename that makes them the real file, so a power cut never leaves a partial
// file under the final name.
bool syncFileToDisk(QFileDevice &file);

// Makes a rename inside `folder` reach the disk (best effort; nothing to do on Windows).
void syncFolderToDisk(const QString &folder);

} // namespace peld
