#pragma once

#include <QHash>
#include <QString>

#include <span>
#include <vector>

namespace peld {

// Records of many vehicles grouped by vehicle id in one pass, each group in the given
// order; records that `keep` refuses are left out.
template <typename Record, typename Keep>
QHash<QString, std::vector<const Record *>> groupByVehicle(std::span<const Record> records, Keep keep)
{
    QHash<QString, std::vector<const Record *>> groups;
    for (const Record &r : records)
        if (keep(r))
            groups[r.vehicleId].push_back(&r);
    return groups;
}

template <typename Record>
QHash<QString, std::vector<const Record *>> groupByVehicle(std::span<const Record> records)
{
    return groupByVehicle(records, [](const Record &) { return true; });
}

} // namespace peld
