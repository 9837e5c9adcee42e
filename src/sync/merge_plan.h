#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

namespace peld {

// An instant in whole seconds since the epoch, the fraction cut off toward zero: the
// precision at which sync compares update stamps.
inline qint64 wholeSecondsOf(const QDateTime &stamp) { return stamp.toMSecsSinceEpoch() / 1000; }

// How the incoming rows of one table meet the local ones.
template <typename R>
struct MergePlan {
    std::vector<R> inserts; // incoming rows whose id has no local row
    std::vector<R> updates; // incoming rows strictly newer than the local row of their id
    int unchanged = 0;      // incoming ids whose row is not newer
};

// Reduces `incoming` to one row per id (in order of first appearance; a later repeat
// replaces the kept row only when strictly newer in whole seconds), then sorts each kept
// row against the local row of its id. Equal stamps keep the local row.
template <typename R, typename IdOf, typename StampOf>
MergePlan<R> planMerge(const std::vector<R> &incoming, const std::vector<R> &local, IdOf idOf, StampOf updatedAtOf)
{
    QHash<QString, qint64> localStamps;
    localStamps.reserve(qsizetype(local.size()));
    for (const R &row : local)
        localStamps.insert(idOf(row), wholeSecondsOf(updatedAtOf(row)));

    std::vector<const R *> kept;
    QHash<QString, size_t> keptIndex;
    for (const R &row : incoming) {
        const QString id = idOf(row);
        auto found = keptIndex.constFind(id);
        if (found == keptIndex.constEnd()) {
            keptIndex.insert(id, kept.size());
            kept.push_back(&row);
        } else if (wholeSecondsOf(updatedAtOf(row)) > wholeSecondsOf(updatedAtOf(*kept[*found]))) {
            kept[*found] = &row;
        }
    }

    MergePlan<R> plan;
    for (const R *row : kept) {
        auto localStamp = localStamps.constFind(idOf(*row));
        if (localStamp == localStamps.constEnd())
            plan.inserts.push_back(*row);
        else if (wholeSecondsOf(updatedAtOf(*row)) > *localStamp)
            plan.updates.push_back(*row);
        else
            ++plan.unchanged;
    }
    return plan;
}

} // namespace peld
