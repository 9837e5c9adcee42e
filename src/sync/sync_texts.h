#pragma once

#include "sync/sync_service.h"

#include <QString>
#include <QStringList>

namespace peld::sync_texts {

// "3 photos, 1 document, 2.5 MB" and, when files were missing, ", 1 listed file not found
// on this device".
QString describeExport(const BundleExportResult &result);
// "Merged 3 changes into this device." or "Already up to date - nothing to change.".
QString mergedText(int totalChanges);
// The same of a whole merge, which also tells the lost files it put back: "Merged 3
// changes into this device and put back 1 lost file.", "Records already up to date - put
// back 2 lost files on this device.".
QString mergedText(const SyncSummary &summary);
// The lines of a merge's details: one per table, then the files line and the new vehicle
// types line when they say something. The safety copy is left to the caller.
QStringList summaryLines(const SyncSummary &summary);
// "1 lost photo was not put back: its copy in the sync file is not a picture", or in the
// drive `SyncSummary::lostCopiesIn` names; for a summary with such photos.
QString lostNotPicturesLine(const SyncSummary &summary);

} // namespace peld::sync_texts
