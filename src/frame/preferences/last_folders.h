#pragma once

#include <QString>

namespace peld {

class SettingsStore;

// Where each file dialog starts: the folder last used for that kind of file ("csv",
// "ics", "pdf", "peld", "photos", "documents"), kept in the settings store so that it
// lasts across starts; the documents folder the first time, and whenever the folder
// kept is gone.
class LastFolders {
public:
    // Nothing is kept without a store.
    explicit LastFolders(QString documentsFolder, SettingsStore *store = nullptr);

    void useStore(SettingsStore *store) { store_ = store; }

    QString folderFor(const QString &kind) const;
    // `fileName` in the kind's folder: what a save dialog proposes.
    QString proposedPath(const QString &kind, const QString &fileName) const;
    // Keeps the folder of `chosenPath`, a file the owner picked for that kind (or the
    // folder itself when `chosenPath` is one).
    void remember(const QString &kind, const QString &chosenPath);

private:
    QString documents_;
    SettingsStore *store_;
};

// Where a dialog for files of `kind` starts: the folder last used for them, or the
// system's documents folder without `folders`.
QString startFolder(const LastFolders *folders, const QString &kind);

} // namespace peld
