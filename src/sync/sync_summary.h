#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace peld {

// The counts of one table in one merge. Rows repeated in the incoming array count once,
// so the four need not add up to its length.
struct TableSummary {
    QString label;
    int added = 0;     // incoming rows with no local row of their id
    int updated = 0;   // incoming rows that replaced an older local row
    int unchanged = 0; // incoming ids whose row is not newer than the local one
    int skipped = 0;   // incoming rows the table's accept rule refused
};

// What one merge did.
struct SyncSummary {
    QList<TableSummary> tables; // in merge order
    std::optional<QString> backupPath;
    QStringList newVehicleTypes;
    int filesCopied = 0;
    int filesRemoved = 0;
    int photosMissing = 0;    // live photo rows of a bundle that lacks their file (skipped)
    int documentsMissing = 0; // the same for documents
    int notPictures = 0;      // photo rows whose file is no picture of its kind (skipped)
    // One line per record whose texts were cut, or that was left out, for being too long.
    QStringList recordNotes;
    int filesRestored = 0;    // of `filesCopied`, files lost here under rows both sides hold
    int lostNotPictures = 0;  // lost photos not put back: the copy is no picture of its kind
    // Where those copies were, when not in the sync file: the drive's name.
    std::optional<QString> lostCopiesIn;

    // Rows added plus rows updated, over every table.
    int totalChanges() const;
};

} // namespace peld
