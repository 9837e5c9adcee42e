#pragma once

// The seven drafts: the editable fields of one record, carried from a screen into one save
// or add of the vehicle repository. Each is declared beside the record it fills, and the
// record is made of the draft's fields, its id and its stamps (and, for a service or fuel
// record, the vehicle id that goes to the add beside the draft), so each field fills the
// column of the same name. Dates hold midnight UTC of the chosen day. The repository stores
// every value as it comes: callers trim, check and turn empty texts into nothing beforehand.
//
// VehicleDraft (vehicle.h), ServiceRecordDraft (service_record.h), FuelRecordDraft
// (fuel_record.h), GarageDraft (garage.h), LocationDraft (storage_location.h),
// InsuranceDraft (insurance_policy_record.h), BreakdownDraft (breakdown_cover.h).

#include "store/breakdown_cover.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/vehicle.h"
