#include "store/breakdown_cover.h"

namespace peld {

const TableSchema<BreakdownCover> &BreakdownCover::schema()
{
    static const TableSchema<BreakdownCover> schema = [] {
        TableSchema<BreakdownCover> t(QStringLiteral("breakdown_covers"), QStringLiteral("BreakdownCover"), QStringLiteral("BreakdownCoversCompanion"),
                             8);
        t.column("id", &BreakdownCover::id)
            .column("provider", &BreakdownCover::provider)
            .column("membership_number", &BreakdownCover::membershipNumber)
            .column("service_types", &BreakdownCover::serviceTypes)
            .column("renewal_date", &BreakdownCover::renewalDate)
            .column("emergency_phone", &BreakdownCover::emergencyPhone)
            .stamps();
        return t;
    }();
    return schema;
}

} // namespace peld
