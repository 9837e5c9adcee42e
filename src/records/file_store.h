#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

namespace peld {

// What photo and document stores share: a folder of files named by new UUIDs, each file
// belonging to one record.
class FileStore {
public:
    explicit FileStore(QString folder) : folder_(std::move(folder)) {}

    const QString &folder() const { return folder_; }

    // The file of a stored name, or nothing when the name is not a bare safe name (no
    // folder part, no "..", no drive or colon, no control or format character, no Windows
    // device name such as CON or NUL.jpg) or would lead out of the folder. Names arrive from other devices through sync, so every file operation
    // goes through here. The file is neither opened nor tested.
    std::optional<QString> fileFor(const QString &storedName) const;

    // Creates `folder` with its parents; fails with a UserError.
    static QFuture<void> makeFolder(const QString &folder);

    // The extension of a name's last component, from its last dot (not a leading one) to
    // the end, in lower case; empty when it has none.
    static QString extensionOf(const QString &name);
    // The last path component (after the last "/" or "\").
    static QString lastComponent(const QString &path);
    // A new random UUID followed by `extension`.
    static QString newStoredName(const QString &extension);

    // Copies the regular file `source` to `target`; on failure (or for anything but a
    // regular file) removes what was written and throws.
    static void copyInto(const QString &source, const QString &target);
    // Removes `path` when it is a file (or a link); failures are ignored.
    static void removeQuietly(const QString &path);

private:
    QString folder_;
};

} // namespace peld
