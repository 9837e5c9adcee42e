#pragma once

#include "store/breakdown_cover.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/record_drafts.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/vehicle.h"
#include "store/vehicle_document.h"
#include "store/vehicle_photo.h"
#include "store/watch.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace peld {

template <typename R>
using ListWatch = Watch<std::vector<R>>;

// The one way screens and services read and write the owner's records.
//
// Reads are live: a watch is made owned by `owner` (destroying it, or its owner, stops
// it), delivers its whole ordered result at once and again after every write to a table
// it reads. Lists hold live rows only (no deletion stamp). Writes complete once the
// database has done them, or fail with its error; a new record gets a random id, every
// write stamps the current UTC time, and deleting only sets the deletion stamp.
//
// Saving by an id that no live row has writes nothing and fails with a UserError.
class VehicleRepository {
public:
    virtual ~VehicleRepository() = default;

    // --- vehicles ---------------------------------------------------------------------

    // By make, then model, both in byte order (capital letters first).
    virtual ListWatch<Vehicle> *watchVehicles(QObject *owner) = 0;
    // The live vehicle with that id, or nothing.
    virtual Watch<std::optional<Vehicle>> *watchVehicle(QObject *owner, const QString &vehicleId) = 0;
    // Adds a vehicle (no id) or replaces every draft column of a live one; gives its id.
    // The draft's insurance due date is stored as it comes.
    virtual QFuture<QString> saveVehicle(const VehicleDraft &draft, const std::optional<QString> &vehicleId) = 0;
    // Deletes the vehicle only: its policies, photos, documents and records stay.
    virtual QFuture<void> deleteVehicle(const QString &vehicleId) = 0;
    virtual QFuture<void> setOwned(const QString &vehicleId, bool owned) = 0;

    // --- storage locations ------------------------------------------------------------

    // By lower-cased name.
    virtual ListWatch<StorageLocation> *watchLocations(QObject *owner) = 0;
    virtual QFuture<QString> saveLocation(const LocationDraft &draft, const std::optional<QString> &locationId) = 0;
    // Deletes the location and, in the same transaction, clears it from every vehicle
    // kept there (deleted vehicles included).
    virtual QFuture<void> deleteLocation(const QString &locationId) = 0;

    // --- garages ----------------------------------------------------------------------

    // By lower-cased name.
    virtual ListWatch<Garage> *watchGarages(QObject *owner) = 0;
    // Saving a changed name also writes it into the live service records linked to the
    // garage, in the same transaction.
    virtual QFuture<QString> saveGarage(const GarageDraft &draft, const std::optional<QString> &garageId) = 0;
    // Linked service records keep the garage's id and name.
    virtual QFuture<void> deleteGarage(const QString &garageId) = 0;

    // --- insurance policies -----------------------------------------------------------

    // Every live policy of every vehicle, newest start first.
    virtual ListWatch<InsurancePolicyRecord> *watchInsurancePolicies(QObject *owner) = 0;
    // That vehicle's live policies, newest start first, read once.
    virtual QFuture<std::vector<InsurancePolicyRecord>> insurancePoliciesFor(const QString &vehicleId) = 0;
    // Saves the policy and, in the same transaction, refreshes the insurance due date of
    // its vehicle and of the vehicle it moved away from (cleared when that one has no
    // live policy left). Gives the policy's id.
    virtual QFuture<QString> saveInsurancePolicy(const InsuranceDraft &draft, const std::optional<QString> &policyId) = 0;
    // Deletes the policy and, in the same transaction, refreshes its vehicle's insurance
    // due date (cleared when no live policy is left).
    virtual QFuture<void> deleteInsurancePolicy(const QString &policyId) = 0;

    // --- breakdown cover --------------------------------------------------------------

    // Earliest renewal first.
    virtual ListWatch<BreakdownCover> *watchBreakdownCovers(QObject *owner) = 0;
    // Gives the cover's id (a new one for a new cover).
    virtual QFuture<QString> saveBreakdownCover(const BreakdownDraft &draft, const std::optional<QString> &coverId) = 0;
    virtual QFuture<void> deleteBreakdownCover(const QString &coverId) = 0;

    // --- photos -----------------------------------------------------------------------

    // Oldest first.
    virtual ListWatch<VehiclePhoto> *watchPhotos(QObject *owner, const QString &vehicleId) = 0;
    // Every vehicle's, deleted vehicles included; oldest first.
    virtual ListWatch<VehiclePhoto> *watchAllPhotos(QObject *owner) = 0;
    // A new photo is never the main photo.
    virtual QFuture<void> addPhoto(const QString &vehicleId, const QString &fileName) = 0;
    virtual QFuture<void> deletePhoto(const QString &photoId) = 0;
    // In one transaction: every photo row of the vehicle (deleted ones included) loses the
    // main flag, then the chosen one gets it.
    virtual QFuture<void> setMainPhoto(const QString &vehicleId, const QString &photoId) = 0;

    // The file names photo rows name, deleted rows included.
    virtual QFuture<QSet<QString>> photoFileNames() = 0;

    // --- documents --------------------------------------------------------------------

    // Newest first.
    virtual ListWatch<VehicleDocument> *watchDocuments(QObject *owner, const QString &vehicleId) = 0;
    virtual QFuture<void> addDocument(const QString &vehicleId, const QString &fileName, const QString &originalName,
                                      const QString &title, const QString &category,
                                      std::optional<qint64> sizeBytes) = 0;
    // Changes the title and the category only.
    virtual QFuture<void> updateDocument(const QString &documentId, const QString &category, const QString &title) = 0;
    virtual QFuture<void> deleteDocument(const QString &documentId) = 0;
    // The file names document rows name, deleted rows included.
    virtual QFuture<QSet<QString>> documentFileNames() = 0;

    // --- service records --------------------------------------------------------------

    // Latest date first.
    virtual ListWatch<ServiceRecord> *watchServiceRecords(QObject *owner, const QString &vehicleId) = 0;
    // Every vehicle's, deleted vehicles included; latest date first.
    virtual ListWatch<ServiceRecord> *watchAllServiceRecords(QObject *owner) = 0;
    virtual QFuture<void> addServiceRecord(const QString &vehicleId, const ServiceRecordDraft &draft) = 0;
    virtual QFuture<void> deleteServiceRecord(const QString &recordId) = 0;

    // --- fuel and charging records ----------------------------------------------------

    // By date, then by when added, both earliest first.
    virtual ListWatch<FuelRecord> *watchFuelRecords(QObject *owner, const QString &vehicleId) = 0;
    // Every vehicle's, deleted vehicles included; same order.
    virtual ListWatch<FuelRecord> *watchAllFuelRecords(QObject *owner) = 0;
    virtual QFuture<void> addFuelRecord(const QString &vehicleId, const FuelRecordDraft &draft) = 0;
    virtual QFuture<void> deleteFuelRecord(const QString &recordId) = 0;
};

} // namespace peld
