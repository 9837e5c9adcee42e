#include "store/sqlite_vehicle_repository.h"

#include "core/errors.h"
#include "core/record_id.h"
#include "store/app_database.h"
#include "store/insurance_due.h"

#include <algorithm>

namespace peld {

namespace {

// --- the columns each draft fills -------------------------------------------------

// Every field of the draft: the columns of the same names in the record it fills.
template <typename D>
Companion<typename D::RecordType> columnsOf(const D &draft)
{
    return Companion<typename D::RecordType>::ofDraft(draft);
}

// --- the shared write forms -----------------------------------------------------------

// One INSERT under a new id, both stamps `now`; columns not given take their defaults.
template <typename R>
QString insertNew(Session &s, const Table<R> &table, Companion<R> columns, const QDateTime &now)
{
    QString id = newRecordId();
    columns.set(&R::id, id).set(&R::createdAt, now).set(&R::updatedAt, now);
    s.insert(table, columns);
    return id;
}

// One UPDATE of the row with `id` (live or deleted), stamped `now`; gives the rows changed.
template <typename R>
int changeById(Session &s, const Table<R> &table, Companion<R> columns, const QString &id, const QDateTime &now,
               Condition also = {})
{
    columns.set(&R::updatedAt, now);
    return s.update(table, columns, equals(&R::id, id) && also);
}

// A change by id that finds no row at all (live or deleted) says so, as saves do.
template <typename R>
void changeExisting(Session &s, const Table<R> &table, Companion<R> columns, const QString &id, const QDateTime &now,
                    const QString &missing)
{
    if (changeById(s, table, std::move(columns), id, now) == 0)
        throw UserError(missing);
}

// Saving by id changes the live row only; an id that no live row has writes nothing and
// fails with `missing`, so a screen never reports a save that did not happen.
template <typename R>
void changeLive(Session &s, const Table<R> &table, Companion<R> columns, const QString &id, const QDateTime &now,
                const QString &missing)
{
    if (changeById(s, table, std::move(columns), id, now, isNull(&R::deletedAt)) == 0)
        throw UserError(missing);
}

template <typename R>
QString save(Session &s, const Table<R> &table, Companion<R> columns, const std::optional<QString> &id,
             const QDateTime &now, const QString &missing)
{
    if (!id)
        return insertNew(s, table, std::move(columns), now);
    changeLive(s, table, std::move(columns), *id, now, missing);
    return *id;
}

// Sets the deletion stamp (again, when already set) of the row with `id`.
template <typename R>
void softDelete(Session &s, const Table<R> &table, const QString &id, const QDateTime &now)
{
    changeById(s, table, Companion<R>().set(&R::deletedAt, std::optional<QDateTime>(now)), id, now);
}

template <typename R>
Query<R> live(Condition where = {})
{
    return Query<R>(isNull(&R::deletedAt) && where);
}

template <typename R>
std::optional<R> firstOf(std::vector<R> rows)
{
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Sorted by the lower-cased name, compared code unit by code unit.
template <typename R>
std::vector<R> sortedByLowerName(std::vector<R> rows)
{
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(rows[i].name.toLower(), i);
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<R> sorted;
    sorted.reserve(rows.size());
    for (const auto &key : keys)
        sorted.push_back(std::move(rows[key.second]));
    return sorted;
}

template <typename R>
ListWatch<R> *liveByLowerName(AppDatabase *db, QObject *owner, const Table<R> &table)
{
    return db->watchQuery<std::vector<R>>(owner, {table.entityName()}, [table](Session &s) {
        return sortedByLowerName(s.select(table, live<R>()));
    });
}

std::optional<InsurancePolicyRecord> policyById(Session &s, const AppDatabase &db, const QString &id, Condition also = {})
{
    return firstOf(s.select(db.insurancePolicyRecords(),
                            Query<InsurancePolicyRecord>(equals(&InsurancePolicyRecord::id, id) && also).limit(1)));
}

const QString kVehicleGone = QStringLiteral("This vehicle has been deleted or does not exist.");
const QString kLocationGone = QStringLiteral("This storage location has been deleted or does not exist.");
const QString kGarageGone = QStringLiteral("This garage has been deleted or does not exist.");
const QString kPolicyGone = QStringLiteral("This insurance policy has been deleted or does not exist.");
const QString kCoverGone = QStringLiteral("This breakdown cover has been deleted or does not exist.");
const QString kPhotoGone = QStringLiteral("This photo has been deleted or does not exist.");
const QString kDocumentGone = QStringLiteral("This document has been deleted or does not exist.");

} // namespace

SqliteVehicleRepository::SqliteVehicleRepository(AppDatabase &database, const Clock &clock)
    : db_(&database), clock_(&clock)
{
}

// --- vehicles -----------------------------------------------------------------------

ListWatch<Vehicle> *SqliteVehicleRepository::watchVehicles(QObject *owner)
{
    return db_->watch(owner, db_->vehicles(), live<Vehicle>().orderBy(&Vehicle::make).orderBy(&Vehicle::model));
}

Watch<std::optional<Vehicle>> *SqliteVehicleRepository::watchVehicle(QObject *owner, const QString &vehicleId)
{
    return db_->watchQuery<std::optional<Vehicle>>(
        owner, {db_->vehicles().entityName()}, [table = db_->vehicles(), vehicleId](Session &s) {
            return firstOf(s.select(table, live<Vehicle>(equals(&Vehicle::id, vehicleId)).limit(1)));
        });
}

QFuture<QString> SqliteVehicleRepository::saveVehicle(const VehicleDraft &draft, const std::optional<QString> &vehicleId)
{
    return db_->run([db = db_, columns = columnsOf(draft), vehicleId, at = WriteTime::from(*clock_)](Session &s) {
        return save(s, db->vehicles(), columns, vehicleId, at.now, kVehicleGone);
    });
}

QFuture<void> SqliteVehicleRepository::deleteVehicle(const QString &vehicleId)
{
    return db_->run([db = db_, vehicleId, at = WriteTime::from(*clock_)](Session &s) {
        softDelete(s, db->vehicles(), vehicleId, at.now);
    });
}

QFuture<void> SqliteVehicleRepository::setOwned(const QString &vehicleId, bool owned)
{
    return db_->run([db = db_, vehicleId, owned, at = WriteTime::from(*clock_)](Session &s) {
        changeExisting(s, db->vehicles(), VehiclesCompanion().set(&Vehicle::owned, owned), vehicleId, at.now,
                       kVehicleGone);
    });
}

// --- storage locations --------------------------------------------------------------

ListWatch<StorageLocation> *SqliteVehicleRepository::watchLocations(QObject *owner)
{
    return liveByLowerName(db_, owner, db_->storageLocations());
}

QFuture<QString> SqliteVehicleRepository::saveLocation(const LocationDraft &draft,
                                                       const std::optional<QString> &locationId)
{
    return db_->run([db = db_, columns = columnsOf(draft), locationId, at = WriteTime::from(*clock_)](Session &s) {
        return save(s, db->storageLocations(), columns, locationId, at.now, kLocationGone);
    });
}

QFuture<void> SqliteVehicleRepository::deleteLocation(const QString &locationId)
{
    return db_->transaction([db = db_, locationId, at = WriteTime::from(*clock_)](Session &s) {
        softDelete(s, db->storageLocations(), locationId, at.now);
        s.update(db->vehicles(),
                 VehiclesCompanion()
                     .set(&Vehicle::locationId, std::optional<QString>())
                     .set(&Vehicle::updatedAt, at.now),
                 equals(&Vehicle::locationId, locationId));
    });
}

// --- garages ------------------------------------------------------------------------

ListWatch<Garage> *SqliteVehicleRepository::watchGarages(QObject *owner)
{
    return liveByLowerName(db_, owner, db_->garages());
}

QFuture<QString> SqliteVehicleRepository::saveGarage(const GarageDraft &draft, const std::optional<QString> &garageId)
{
    return db_->transaction([db = db_, draft, garageId, at = WriteTime::from(*clock_)](Session &s) {
        const QString id = save(s, db->garages(), columnsOf(draft), garageId, at.now, kGarageGone);
        if (garageId) {
            // The copies of the name in the live service records linked to the garage.
            s.update(db->serviceRecords(),
                     ServiceRecordsCompanion()
                         .set(&ServiceRecord::garage, std::optional<QString>(draft.name))
                         .set(&ServiceRecord::updatedAt, at.now),
                     equals(&ServiceRecord::garageId, id) && isNull(&ServiceRecord::deletedAt)
                         && (isNull(&ServiceRecord::garage) || !equals(&ServiceRecord::garage, draft.name)));
        }
        return id;
    });
}

QFuture<void> SqliteVehicleRepository::deleteGarage(const QString &garageId)
{
    return db_->run([db = db_, garageId, at = WriteTime::from(*clock_)](Session &s) {
        softDelete(s, db->garages(), garageId, at.now);
    });
}

// --- insurance policies -------------------------------------------------------------

ListWatch<InsurancePolicyRecord> *SqliteVehicleRepository::watchInsurancePolicies(QObject *owner)
{
    return db_->watch(owner, db_->insurancePolicyRecords(),
                      live<InsurancePolicyRecord>().orderBy(&InsurancePolicyRecord::startDate, Order::Descending));
}

QFuture<std::vector<InsurancePolicyRecord>> SqliteVehicleRepository::insurancePoliciesFor(const QString &vehicleId)
{
    return db_->select(db_->insurancePolicyRecords(),
                       live<InsurancePolicyRecord>(equals(&InsurancePolicyRecord::vehicleId, vehicleId))
                           .orderBy(&InsurancePolicyRecord::startDate, Order::Descending));
}

QFuture<QString> SqliteVehicleRepository::saveInsurancePolicy(const InsuranceDraft &draft,
                                                              const std::optional<QString> &policyId)
{
    // The policy and the due dates it decides are written together or not at all, so a
    // failed refresh leaves nothing behind and saving again cannot add a second policy.
    return db_->transaction([db = db_, draft, policyId, at = WriteTime::from(*clock_)](Session &s) {
        const std::optional<InsurancePolicyRecord> before =
            policyId ? policyById(s, *db, *policyId, isNull(&InsurancePolicyRecord::deletedAt)) : std::nullopt;
        const QString id = save(s, db->insurancePolicyRecords(), columnsOf(draft), policyId, at.now, kPolicyGone);
        refreshInsuranceDue(s, *db, draft.vehicleId, at, false);
        if (before && before->vehicleId != draft.vehicleId)
            refreshInsuranceDue(s, *db, before->vehicleId, at, true);
        return id;
    });
}

QFuture<void> SqliteVehicleRepository::deleteInsurancePolicy(const QString &policyId)
{
    return db_->transaction([db = db_, policyId, at = WriteTime::from(*clock_)](Session &s) {
        const std::optional<InsurancePolicyRecord> policy = policyById(s, *db, policyId);
        softDelete(s, db->insurancePolicyRecords(), policyId, at.now);
        if (policy)
            refreshInsuranceDue(s, *db, policy->vehicleId, at, true);
    });
}

// --- breakdown cover ----------------------------------------------------------------

ListWatch<BreakdownCover> *SqliteVehicleRepository::watchBreakdownCovers(QObject *owner)
{
    return db_->watch(owner, db_->breakdownCovers(), live<BreakdownCover>().orderBy(&BreakdownCover::renewalDate));
}

QFuture<QString> SqliteVehicleRepository::saveBreakdownCover(const BreakdownDraft &draft,
                                                             const std::optional<QString> &coverId)
{
    return db_->run([db = db_, columns = columnsOf(draft), coverId, at = WriteTime::from(*clock_)](Session &s) {
        return save(s, db->breakdownCovers(), columns, coverId, at.now, kCoverGone);
    });
}

QFuture<void> SqliteVehicleRepository::deleteBreakdownCover(const QString &coverId)
{
    return db_->run([db = db_, coverId, at = WriteTime::from(*clock_)](Session &s) {
        softDelete(s, db->breakdownCovers(), coverId, at.now);
    });
}

// --- photos -------------------------------------------------------------------------

ListWatch<VehiclePhoto> *SqliteVehicleRepository::watchPhotos(QObject *owner, const QString &vehicleId)
{
    return db_->watch(owner, db_->vehiclePhotos(),
                      live<VehiclePhoto>(equals(&VehiclePhoto::vehicleId, vehicleId)).orderBy(&VehiclePhoto::createdAt));
}

ListWatch<VehiclePhoto> *SqliteVehicleRepository::watchAllPhotos(QObject *owner)
{
    return db_->watch(owner, db_->vehiclePhotos(), live<VehiclePhoto>().orderBy(&VehiclePhoto::createdAt));
}

QFuture<void> SqliteVehicleRepository::addPhoto(const QString &vehicleId, const QString &fileName)
{
    return db_->run([db = db_, vehicleId, fileName, at = WriteTime::from(*clock_)](Session &s) {
        insertNew(s, db->vehiclePhotos(),
                  VehiclePhotosCompanion().set(&VehiclePhoto::vehicleId, vehicleId).set(&VehiclePhoto::fileName, fileName),
                  at.now);
    });
}

QFuture<void> SqliteVehicleRepository::deletePhoto(const QString &photoId)
{
    return db_->run([db = db_, photoId, at = WriteTime::from(*clock_)](Session &s) {
        softDelete(s, db->vehiclePhotos(), photoId, at.now);
    });
}

namespace {

template <typename R>
QFuture<QSet<QString>> fileNamesOf(AppDatabase &db, const Table<R> &table)
{
    return db.run([&table](Session &s) {
        QSet<QString> names;
        for (const R &row : s.select(table))
            names.insert(row.fileName);
        return names;
    });
}

} // namespace

QFuture<QSet<QString>> SqliteVehicleRepository::photoFileNames() { return fileNamesOf(*db_, db_->vehiclePhotos()); }

QFuture<QSet<QString>> SqliteVehicleRepository::documentFileNames()
{
    return fileNamesOf(*db_, db_->vehicleDocuments());
}

QFuture<void> SqliteVehicleRepository::setMainPhoto(const QString &vehicleId, const QString &photoId)
{
    return db_->transaction([db = db_, vehicleId, photoId, at = WriteTime::from(*clock_)](Session &s) {
        s.update(db->vehiclePhotos(),
                 VehiclePhotosCompanion().set(&VehiclePhoto::isMain, false).set(&VehiclePhoto::updatedAt, at.now),
                 equals(&VehiclePhoto::vehicleId, vehicleId));
        changeExisting(s, db->vehiclePhotos(), VehiclePhotosCompanion().set(&VehiclePhoto::isMain, true), photoId,
                       at.now, kPhotoGone);
    });
}

// --- documents ----------------------------------------------------------------------

ListWatch<VehicleDocument> *SqliteVehicleRepository::watchDocuments(QObject *owner, const QString &vehicleId)
{
    return db_->watch(owner, db_->vehicleDocuments(),
                      live<VehicleDocument>(equals(&VehicleDocument::vehicleId, vehicleId))
                          .orderBy(&VehicleDocument::createdAt, Order::Descending));
}

QFuture<void> SqliteVehicleRepository::addDocument(const QString &vehicleId, const QString &fileName,
                                                   const QString &originalName, const QString &title,
                                                   const QString &category, std::optional<qint64> sizeBytes)
{
    VehicleDocumentsCompanion columns;
    columns.set(&VehicleDocument::vehicleId, vehicleId)
        .set(&VehicleDocument::fileName, fileName)
        .set(&VehicleDocument::originalName, originalName)
        .set(&VehicleDocument::title, title)
        .set(&VehicleDocument::category, category)
        .set(&VehicleDocument::sizeBytes, sizeBytes);
    return db_->run([db = db_, columns, at = WriteTime::from(*clock_)](Session &s) {
        insertNew(s, db->vehicleDocuments(), columns, at.now);
    });
}

QFuture<void> SqliteVehicleRepository::updateDocument(const QString &documentId, const QString &category,
                                                      const QString &title)
{
    return db_->run([db = db_, documentId, category, title, at = WriteTime::from(*clock_)](Session &s) {
        changeExisting(s, db->vehicleDocuments(),
                       VehicleDocumentsCompanion().set(&VehicleDocument::title, title).set(&VehicleDocument::category,
                                                                                           category),
                       documentId, at.now, kDocumentGone);
    });
}

QFuture<void> SqliteVehicleRepository::deleteDocument(const QString &documentId)
{
    return db_->run([db = db_, documentId, at = WriteTime::from(*clock_)](Session &s) {
        softDelete(s, db->vehicleDocuments(), documentId, at.now);
    });
}

// --- service records ----------------------------------------------------------------

ListWatch<ServiceRecord> *SqliteVehicleRepository::watchServiceRecords(QObject *owner, const QString &vehicleId)
{
    return db_->watch(owner, db_->serviceRecords(),
                      live<ServiceRecord>(equals(&ServiceRecord::vehicleId, vehicleId))
                          .orderBy(&ServiceRecord::date, Order::Descending));
}

ListWatch<ServiceRecord> *SqliteVehicleRepository::watchAllServiceRecords(QObject *owner)
{
    return db_->watch(owner, db_->serviceRecords(), live<ServiceRecord>().orderBy(&ServiceRecord::date, Order::Descending));
}

QFuture<void> SqliteVehicleRepository::addServiceRecord(const QString &vehicleId, const ServiceRecordDraft &draft)
{
    ServiceRecordsCompanion columns = columnsOf(draft);
    columns.set(&ServiceRecord::vehicleId, vehicleId);
    return db_->run([db = db_, columns, at = WriteTime::from(*clock_)](Session &s) {
        insertNew(s, db->serviceRecords(), columns, at.now);
    });
}

QFuture<void> SqliteVehicleRepository::deleteServiceRecord(const QString &recordId)
{
    return db_->run([db = db_, recordId, at = WriteTime::from(*clock_)](Session &s) {
        softDelete(s, db->serviceRecords(), recordId, at.now);
    });
}

// --- fuel and charging records ------------------------------------------------------

ListWatch<FuelRecord> *SqliteVehicleRepository::watchFuelRecords(QObject *owner, const QString &vehicleId)
{
    return db_->watch(owner, db_->fuelRecords(),
                      live<FuelRecord>(equals(&FuelRecord::vehicleId, vehicleId))
                          .orderBy(&FuelRecord::date)
                          .orderBy(&FuelRecord::createdAt));
}

ListWatch<FuelRecord> *SqliteVehicleRepository::watchAllFuelRecords(QObject *owner)
{
    return db_->watch(owner, db_->fuelRecords(),
                      live<FuelRecord>().orderBy(&FuelRecord::date).orderBy(&FuelRecord::createdAt));
}

QFuture<void> SqliteVehicleRepository::addFuelRecord(const QString &vehicleId, const FuelRecordDraft &draft)
{
    FuelRecordsCompanion columns = columnsOf(draft);
    columns.set(&FuelRecord::vehicleId, vehicleId);
    return db_->run([db = db_, columns, at = WriteTime::from(*clock_)](Session &s) {
        insertNew(s, db->fuelRecords(), columns, at.now);
    });
}

QFuture<void> SqliteVehicleRepository::deleteFuelRecord(const QString &recordId)
{
    return db_->run([db = db_, recordId, at = WriteTime::from(*clock_)](Session &s) {
        softDelete(s, db->fuelRecords(), recordId, at.now);
    });
}

} // namespace peld
