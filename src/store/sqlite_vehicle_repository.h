#pragma once

#include "core/clock.h"
#include "store/vehicle_repository.h"

namespace peld {

class AppDatabase;

// The vehicle repository over one open AppDatabase, which it neither opens nor closes
// and which must outlive it. It keeps nothing between operations; every statement runs
// on the database's worker. Each write reads `clock` once and stamps with that instant.
class SqliteVehicleRepository final : public VehicleRepository {
public:
    explicit SqliteVehicleRepository(AppDatabase &database, const Clock &clock);

    AppDatabase &database() const { return *db_; }

    ListWatch<Vehicle> *watchVehicles(QObject *owner) override;
    Watch<std::optional<Vehicle>> *watchVehicle(QObject *owner, const QString &vehicleId) override;
    QFuture<QString> saveVehicle(const VehicleDraft &draft, const std::optional<QString> &vehicleId) override;
    QFuture<void> deleteVehicle(const QString &vehicleId) override;
    QFuture<void> setOwned(const QString &vehicleId, bool owned) override;

    ListWatch<StorageLocation> *watchLocations(QObject *owner) override;
    QFuture<QString> saveLocation(const LocationDraft &draft, const std::optional<QString> &locationId) override;
    QFuture<void> deleteLocation(const QString &locationId) override;

    ListWatch<Garage> *watchGarages(QObject *owner) override;
    QFuture<QString> saveGarage(const GarageDraft &draft, const std::optional<QString> &garageId) override;
    QFuture<void> deleteGarage(const QString &garageId) override;

    ListWatch<InsurancePolicyRecord> *watchInsurancePolicies(QObject *owner) override;
    QFuture<std::vector<InsurancePolicyRecord>> insurancePoliciesFor(const QString &vehicleId) override;
    QFuture<QString> saveInsurancePolicy(const InsuranceDraft &draft, const std::optional<QString> &policyId) override;
    QFuture<void> deleteInsurancePolicy(const QString &policyId) override;

    ListWatch<BreakdownCover> *watchBreakdownCovers(QObject *owner) override;
    QFuture<QString> saveBreakdownCover(const BreakdownDraft &draft, const std::optional<QString> &coverId) override;
    QFuture<void> deleteBreakdownCover(const QString &coverId) override;

    ListWatch<VehiclePhoto> *watchPhotos(QObject *owner, const QString &vehicleId) override;
    ListWatch<VehiclePhoto> *watchAllPhotos(QObject *owner) override;
    QFuture<void> addPhoto(const QString &vehicleId, const QString &fileName) override;
    QFuture<void> deletePhoto(const QString &photoId) override;
    QFuture<void> setMainPhoto(const QString &vehicleId, const QString &photoId) override;

    ListWatch<VehicleDocument> *watchDocuments(QObject *owner, const QString &vehicleId) override;
    QFuture<void> addDocument(const QString &vehicleId, const QString &fileName, const QString &originalName,
                              const QString &title, const QString &category, std::optional<qint64> sizeBytes) override;
    QFuture<void> updateDocument(const QString &documentId, const QString &category, const QString &title) override;
    QFuture<void> deleteDocument(const QString &documentId) override;
    QFuture<QSet<QString>> photoFileNames() override;
    QFuture<QSet<QString>> documentFileNames() override;

    ListWatch<ServiceRecord> *watchServiceRecords(QObject *owner, const QString &vehicleId) override;
    ListWatch<ServiceRecord> *watchAllServiceRecords(QObject *owner) override;
    QFuture<void> addServiceRecord(const QString &vehicleId, const ServiceRecordDraft &draft) override;
    QFuture<void> deleteServiceRecord(const QString &recordId) override;

    ListWatch<FuelRecord> *watchFuelRecords(QObject *owner, const QString &vehicleId) override;
    ListWatch<FuelRecord> *watchAllFuelRecords(QObject *owner) override;
    QFuture<void> addFuelRecord(const QString &vehicleId, const FuelRecordDraft &draft) override;
    QFuture<void> deleteFuelRecord(const QString &recordId) override;

private:
    AppDatabase *db_;
    const Clock *clock_;
};

} // namespace peld
