#include "sync/sync_texts.h"

#include "core/rounding.h"

namespace peld::sync_texts {

namespace {

QString counted(qint64 count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

QString sizeText(qint64 bytes)
{
    constexpr double mebibyte = 1048576.0;
    if (double(bytes) / mebibyte >= 1.0)
        return formatFixed(double(bytes) / mebibyte, 1) + QStringLiteral(" MB");
    return QString::number(roundHalfAway(double(bytes) / 1024.0)) + QStringLiteral(" KB");
}

} // namespace

QString describeExport(const BundleExportResult &result)
{
    QString text = counted(result.photos, QStringLiteral("photo")) + QStringLiteral(", ") +
                   counted(result.documents, QStringLiteral("document")) + QStringLiteral(", ") + sizeText(result.bytes);
    if (result.missing >= 1)
        text += QStringLiteral(", ") + counted(result.missing, QStringLiteral("listed file")) +
                QStringLiteral(" not found on this device");
    return text;
}

QString mergedText(int totalChanges)
{
    if (totalChanges == 0)
        return QStringLiteral("Already up to date - nothing to change.");
    return QStringLiteral("Merged ") + counted(totalChanges, QStringLiteral("change")) +
           QStringLiteral(" into this device.");
}

QString mergedText(const SyncSummary &summary)
{
    const int changes = summary.totalChanges();
    const int restored = summary.filesRestored;
    if (restored == 0)
        return mergedText(changes);
    if (changes == 0)
        return QStringLiteral("Records already up to date - put back ") + counted(restored, QStringLiteral("lost file")) +
               QStringLiteral(" on this device.");
    return QStringLiteral("Merged ") + counted(changes, QStringLiteral("change")) +
           QStringLiteral(" into this device and put back ") + counted(restored, QStringLiteral("lost file")) +
           QStringLiteral(".");
}

QString lostNotPicturesLine(const SyncSummary &summary)
{
    const QString place = summary.lostCopiesIn.value_or(QStringLiteral("the sync file"));
    return summary.lostNotPictures == 1
               ? QStringLiteral("1 lost photo was not put back: its copy in %1 is not a picture").arg(place)
               : QStringLiteral("%1 lost photos were not put back: their copies in %2 are not pictures")
                     .arg(summary.lostNotPictures)
                     .arg(place);
}

QStringList summaryLines(const SyncSummary &summary)
{
    QStringList lines;
    for (const TableSummary &table : summary.tables) {
        QString line = QStringLiteral("%1: %2 added, %3 updated, %4 unchanged")
                           .arg(table.label)
                           .arg(table.added)
                           .arg(table.updated)
                           .arg(table.unchanged);
        if (table.skipped >= 1)
            line += QStringLiteral(", %1 skipped").arg(table.skipped);
        lines.append(line);
    }
    if (summary.filesCopied > 0 || summary.filesRemoved > 0)
        lines.append(QStringLiteral("Files: %1 copied to this device, %2 removed (deleted on the other device)")
                         .arg(summary.filesCopied)
                         .arg(summary.filesRemoved));
    const auto were = [](int count, const QString &word) {
        return counted(count, word) + (count == 1 ? QStringLiteral(" was") : QStringLiteral(" were"));
    };
    if (summary.photosMissing > 0)
        lines.append(were(summary.photosMissing, QStringLiteral("photo")) + QStringLiteral(" missing from the sync file"));
    if (summary.documentsMissing > 0)
        lines.append(were(summary.documentsMissing, QStringLiteral("document"))
                     + QStringLiteral(" missing from the sync file"));
    if (summary.notPictures > 0)
        lines.append(summary.notPictures == 1
                         ? QStringLiteral("1 photo was not a picture and was left out")
                         : QStringLiteral("%1 photos were not pictures and were left out").arg(summary.notPictures));
    if (summary.lostNotPictures > 0)
        lines.append(lostNotPicturesLine(summary));
    if (!summary.newVehicleTypes.isEmpty())
        lines.append(QStringLiteral("New vehicle types added: ") + summary.newVehicleTypes.join(QStringLiteral(", ")));
    lines += summary.recordNotes;
    return lines;
}

} // namespace peld::sync_texts
