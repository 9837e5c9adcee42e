#include "sync/sync_summary.h"

namespace peld {

int SyncSummary::totalChanges() const
{
    int total = 0;
    for (const TableSummary &table : tables)
        total += table.added + table.updated;
    return total;
}

} // namespace peld
