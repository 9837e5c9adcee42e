#pragma once

#include "store/breakdown_cover.h"
#include "store/draft_fields.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/vehicle.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

// The editable fields of one record, carried from a screen into one save or add of the
// vehicle repository. A draft holds no id and no stamps; each field fills the column of
// the same name. Dates hold midnight UTC of the chosen day. The repository stores every
// value as it comes: callers trim, check and turn empty texts into nothing beforehand.
// Each draft's `fields()` describes, once, which record field each of its fields fills
// (record_drafts.cpp).

struct VehicleDraft {
    QString vehicleType;
    QString make;
    QString model;
    std::optional<QString> variant;
    QString engineType;
    std::optional<qint64> engineCapacityCc;
    QString gearbox;
    QString drive;
    std::optional<qint64> doors;
    qint64 yearManufactured = 0;
    QString registration;
    std::optional<QString> vin;
    QString colour;
    std::optional<QDateTime> motDue;
    std::optional<QDateTime> taxDue;
    std::optional<QDateTime> insuranceDue;
    std::optional<QDateTime> serviceDue;
    std::optional<qint64> serviceDueMileage;
    std::optional<QDateTime> soldDate;
    std::optional<QDateTime> sornDate;
    std::optional<qint64> purchasePricePence;
    std::optional<qint64> salePricePence;
    std::optional<QDateTime> purchaseDate;
    bool owned = true;
    std::optional<QString> tyreSizeFront;
    std::optional<QString> tyreSizeRear;
    std::optional<double> tyrePressureFront;
    std::optional<QString> tyrePressureFrontUnit;
    std::optional<double> tyrePressureRear;
    std::optional<QString> tyrePressureRearUnit;
    std::optional<QString> locationId;

    static const DraftFields<VehicleDraft, Vehicle> &fields();
};

// The vehicle id goes to addServiceRecord beside the draft.
struct ServiceRecordDraft {
    QDateTime date;
    std::optional<qint64> mileage;
    std::optional<qint64> costPence;
    // A copy of the chosen garage's name.
    std::optional<QString> garage;
    std::optional<QString> garageId;
    std::optional<QString> notes;

    static const DraftFields<ServiceRecordDraft, ServiceRecord> &fields();
};

// The vehicle id goes to addFuelRecord beside the draft.
struct FuelRecordDraft {
    QDateTime date;
    // "Fuel" or "Charge".
    QString kind;
    std::optional<qint64> mileage;
    double quantity = 0;
    std::optional<qint64> costPence;
    bool isFull = true;
    std::optional<QString> place;

    static const DraftFields<FuelRecordDraft, FuelRecord> &fields();
};

struct GarageDraft {
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> website;
    std::optional<QString> notes;

    static const DraftFields<GarageDraft, Garage> &fields();
};

struct LocationDraft {
    QString name;
    QString locationType;
    std::optional<QString> postcode;
    std::optional<QString> roadName;
    std::optional<QString> notes;

    static const DraftFields<LocationDraft, StorageLocation> &fields();
};

struct InsuranceDraft {
    QString vehicleId;
    QString company;
    QString policyNumber;
    QString policyType;
    QDateTime startDate;
    QDateTime endDate;
    std::optional<QString> claimsPhone;
    std::optional<QString> claimsEmail;
    std::optional<QString> claimsWebsite;
    std::optional<qint64> annualCostPence;
    std::optional<QString> notes;

    static const DraftFields<InsuranceDraft, InsurancePolicyRecord> &fields();
};

struct BreakdownDraft {
    QString provider;
    QString membershipNumber;
    // The chosen kinds of service joined with ", ".
    QString serviceTypes;
    QDateTime renewalDate;
    QString emergencyPhone;

    static const DraftFields<BreakdownDraft, BreakdownCover> &fields();
};

} // namespace peld
