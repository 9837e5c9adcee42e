/*
 * Builds, for each of the seven drafts, a DraftFields table that pairs a draft member with the
 * record member it fills, with the draft's member first and the record's second. In every pair
 * here both sides carry the same name. Each table lives in a function-local static, so it is built
 * once on its first call and every later call returns a reference to that same object. No pair
 * names a record's id or stamps, since Record<D> holds those rather than any draft.
 */
#include "store/record_drafts.h"

namespace peld {

// The chain below has one field call per editable vehicle field; a draft member left out of it is
// never copied by anything that walks this table.
const DraftFields<VehicleDraft, Vehicle> &VehicleDraft::fields()
{
    // The language runs this initialiser once, even when several threads make the first call
    // together; later calls skip the whole chain.
    static const auto fields = DraftFields<VehicleDraft, Vehicle>()
        .field(&VehicleDraft::vehicleType, &Vehicle::vehicleType)
        .field(&VehicleDraft::make, &Vehicle::make)
        .field(&VehicleDraft::model, &Vehicle::model)
        .field(&VehicleDraft::variant, &Vehicle::variant)
        .field(&VehicleDraft::engineType, &Vehicle::engineType)
        .field(&VehicleDraft::engineCapacityCc, &Vehicle::engineCapacityCc)
        .field(&VehicleDraft::gearbox, &Vehicle::gearbox)
        .field(&VehicleDraft::drive, &Vehicle::drive)
        .field(&VehicleDraft::doors, &Vehicle::doors)
        .field(&VehicleDraft::yearManufactured, &Vehicle::yearManufactured)
        .field(&VehicleDraft::registration, &Vehicle::registration)
        .field(&VehicleDraft::vin, &Vehicle::vin)
        .field(&VehicleDraft::colour, &Vehicle::colour)
        .field(&VehicleDraft::motDue, &Vehicle::motDue)
        .field(&VehicleDraft::taxDue, &Vehicle::taxDue)
        .field(&VehicleDraft::insuranceDue, &Vehicle::insuranceDue)
        .field(&VehicleDraft::serviceDue, &Vehicle::serviceDue)
        .field(&VehicleDraft::serviceDueMileage, &Vehicle::serviceDueMileage)
        .field(&VehicleDraft::soldDate, &Vehicle::soldDate)
        .field(&VehicleDraft::sornDate, &Vehicle::sornDate)
        .field(&VehicleDraft::purchasePricePence, &Vehicle::purchasePricePence)
        .field(&VehicleDraft::salePricePence, &Vehicle::salePricePence)
        .field(&VehicleDraft::purchaseDate, &Vehicle::purchaseDate)
        .field(&VehicleDraft::owned, &Vehicle::owned)
        .field(&VehicleDraft::tyreSizeFront, &Vehicle::tyreSizeFront)
        .field(&VehicleDraft::tyreSizeRear, &Vehicle::tyreSizeRear)
        .field(&VehicleDraft::tyrePressureFront, &Vehicle::tyrePressureFront)
        .field(&VehicleDraft::tyrePressureFrontUnit, &Vehicle::tyrePressureFrontUnit)
        .field(&VehicleDraft::tyrePressureRear, &Vehicle::tyrePressureRear)
        .field(&VehicleDraft::tyrePressureRearUnit, &Vehicle::tyrePressureRearUnit)
        .field(&VehicleDraft::locationId, &Vehicle::locationId);
    return fields;
}

// The record this draft fills is StorageLocation, so the second member of each pair belongs to
// that type rather than to one named after the draft.
const DraftFields<LocationDraft, StorageLocation> &LocationDraft::fields()
{
    static const auto fields = DraftFields<LocationDraft, StorageLocation>()
        .field(&LocationDraft::name, &StorageLocation::name)
        .field(&LocationDraft::locationType, &StorageLocation::locationType)
        .field(&LocationDraft::postcode, &StorageLocation::postcode)
        .field(&LocationDraft::roadName, &StorageLocation::roadName)
        .field(&LocationDraft::notes, &StorageLocation::notes);
    return fields;
}

// Every garage field is paired as it stands; nothing here checks or trims the texts, which the
// callers do before the draft arrives.
const DraftFields<GarageDraft, Garage> &GarageDraft::fields()
{
    static const auto fields = DraftFields<GarageDraft, Garage>()
        .field(&GarageDraft::name, &Garage::name)
        .field(&GarageDraft::phone, &Garage::phone)
        .field(&GarageDraft::email, &Garage::email)
        .field(&GarageDraft::address, &Garage::address)
        .field(&GarageDraft::website, &Garage::website)
        .field(&GarageDraft::notes, &Garage::notes);
    return fields;
}

// Unlike the service and fuel drafts, this one carries its vehicle id as an ordinary pair, so the
// policy's vehicle comes from the draft itself.
const DraftFields<InsuranceDraft, InsurancePolicyRecord> &InsuranceDraft::fields()
{
    static const auto fields = DraftFields<InsuranceDraft, InsurancePolicyRecord>()
        .field(&InsuranceDraft::vehicleId, &InsurancePolicyRecord::vehicleId)
        .field(&InsuranceDraft::company, &InsurancePolicyRecord::company)
        .field(&InsuranceDraft::policyNumber, &InsurancePolicyRecord::policyNumber)
        .field(&InsuranceDraft::policyType, &InsurancePolicyRecord::policyType)
        .field(&InsuranceDraft::startDate, &InsurancePolicyRecord::startDate)
        .field(&InsuranceDraft::endDate, &InsurancePolicyRecord::endDate)
        .field(&InsuranceDraft::claimsPhone, &InsurancePolicyRecord::claimsPhone)
        .field(&InsuranceDraft::claimsEmail, &InsurancePolicyRecord::claimsEmail)
        .field(&InsuranceDraft::claimsWebsite, &InsurancePolicyRecord::claimsWebsite)
        .field(&InsuranceDraft::annualCostPence, &InsurancePolicyRecord::annualCostPence)
        .field(&InsuranceDraft::notes, &InsurancePolicyRecord::notes);
    return fields;
}

// Only five members are paired, so a BreakdownCover field with no pair here is not taken from this
// draft.
const DraftFields<BreakdownDraft, BreakdownCover> &BreakdownDraft::fields()
{
    static const auto fields = DraftFields<BreakdownDraft, BreakdownCover>()
        .field(&BreakdownDraft::provider, &BreakdownCover::provider)
        .field(&BreakdownDraft::membershipNumber, &BreakdownCover::membershipNumber)
        .field(&BreakdownDraft::serviceTypes, &BreakdownCover::serviceTypes)
        .field(&BreakdownDraft::renewalDate, &BreakdownCover::renewalDate)
        .field(&BreakdownDraft::emergencyPhone, &BreakdownCover::emergencyPhone);
    return fields;
}

// No pair names a vehicle id, so ServiceRecord's vehicle id is never taken from this draft. The
// garage text and the garage id are separate pairs, so a record can carry either one, both or
// neither.
const DraftFields<ServiceRecordDraft, ServiceRecord> &ServiceRecordDraft::fields()
{
    static const auto fields = DraftFields<ServiceRecordDraft, ServiceRecord>()
        .field(&ServiceRecordDraft::date, &ServiceRecord::date)
        .field(&ServiceRecordDraft::mileage, &ServiceRecord::mileage)
        .field(&ServiceRecordDraft::costPence, &ServiceRecord::costPence)
        .field(&ServiceRecordDraft::garage, &ServiceRecord::garage)
        .field(&ServiceRecordDraft::garageId, &ServiceRecord::garageId)
        .field(&ServiceRecordDraft::notes, &ServiceRecord::notes);
    return fields;
}

// As with the service draft, no pair names a vehicle id; the fuel record's vehicle is set outside
// this table.
const DraftFields<FuelRecordDraft, FuelRecord> &FuelRecordDraft::fields()
{
    static const auto fields = DraftFields<FuelRecordDraft, FuelRecord>()
        .field(&FuelRecordDraft::date, &FuelRecord::date)
        .field(&FuelRecordDraft::kind, &FuelRecord::kind)
        .field(&FuelRecordDraft::mileage, &FuelRecord::mileage)
        .field(&FuelRecordDraft::quantity, &FuelRecord::quantity)
        .field(&FuelRecordDraft::costPence, &FuelRecord::costPence)
        .field(&FuelRecordDraft::isFull, &FuelRecord::isFull)
        .field(&FuelRecordDraft::place, &FuelRecord::place);
    return fields;
}

} // namespace peld
