#pragma once

#include "core/clock.h"
#include "core/currency.h"
#include "reports/report_data.h"
#include "frame/preferences/distance_setting.h"
#include "store/service_record.h"
#include "store/vehicle.h"
#include "store/vehicle_document.h"

#include <QList>
#include <span>

namespace peld {

// The document an owner hands to a buyer: the vehicle's details (without what it cost
// or sold for), its key dates, its service history (with costs and a total when asked)
// and the titles of the documents on file. Costs carry `currency`'s symbol. Reads the
// time once, from `clock`; the "Prepared" day and the closing
// line use the same local day.
ReportData buildSalePack(const Vehicle &vehicle, std::span<const ServiceRecord> services,
                         std::span<const VehicleDocument> documents, bool includeCosts, DistanceUnit unit,
                         const Currency &currency, const Clock &clock);

// The photos of a pack: the main one at most this wide, the others smaller, and no more
// than this many besides the main one.
inline constexpr int salePackHeroWidth = 900;
inline constexpr int salePackGalleryWidth = 400;
inline constexpr int salePackGalleryLimit = 7;

} // namespace peld
