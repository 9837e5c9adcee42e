#pragma once

#include "store/breakdown_cover.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/vehicle.h"
#include "store/vehicle_photo.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace peld {

// How to draw one made-up photo: the file it goes to, the picture kind and body colour.
struct SamplePhotoSpec {
    QString fileName;
    QString kind;
    quint32 colour = 0;

    friend bool operator==(const SamplePhotoSpec &, const SamplePhotoSpec &) = default;
};

// The made-up records the sample mode shows.
struct SampleDataSet {
    QList<Vehicle> vehicles;
    QList<ServiceRecord> serviceRecords;
    QList<FuelRecord> fuelRecords;
    QList<InsurancePolicyRecord> insurancePolicies;
    QList<BreakdownCover> breakdownCovers;
    QList<Garage> garages;
    QList<VehiclePhoto> photos;
    QList<SamplePhotoSpec> photoSpecs;
};

// Ten made-up vehicles with garages, service and fuel histories, two years of insurance,
// breakdown cover and photos, every date placed relative to the calendar day of `localNow`
// so the sample always shows a fresh mix of overdue, due soon and far off. Ids are fixed,
// readable texts. The time of day changes nothing.
SampleDataSet buildSampleData(const QDateTime &localNow);

} // namespace peld
