#pragma once

#include "store/breakdown_cover.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/vehicle.h"
#include "store/vehicle_document.h"
#include "store/vehicle_photo.h"
#include "core/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QStringList>

#include <vector>

namespace peld {

class AppDatabase;
class Session;

// A records document the merge does not take. Its sentence speaks of "That file" or "That
// sync file"; `predicate` is what it says of it ("is damaged (vehicles)."), so that a
// caller can say the same of another copy, such as a drive's.
class DocumentRefusal : public SyncError {
public:
    enum class Kind {
        notSyncFile, // not a records document at all
        damaged,     // a records document that cannot be read whole
        newer,       // made by a newer version of PELD
    };
    DocumentRefusal(Kind kind, const QString &subject, QString predicate)
        : SyncError(subject + u' ' + predicate), kind_(kind), predicate_(std::move(predicate))
    {
    }
    Kind kind() const { return kind_; }
    const QString &predicate() const { return predicate_; }

private:
    Kind kind_;
    QString predicate_;
};

// Every row of the nine tables, deleted rows included.
struct SyncTables {
    std::vector<Vehicle> vehicles;
    std::vector<ServiceRecord> serviceRecords;
    std::vector<FuelRecord> fuelRecords;
    std::vector<BreakdownCover> breakdownCovers;
    std::vector<Garage> garages;
    std::vector<StorageLocation> storageLocations;
    std::vector<InsurancePolicyRecord> insurancePolicies;
    std::vector<VehiclePhoto> vehiclePhotos;
    std::vector<VehicleDocument> vehicleDocuments;

    // Calls `visit(key, rows)` for each table in document order.
    template <typename Tables, typename Visit>
    static void forEach(Tables &tables, Visit &&visit)
    {
        visit("vehicles", tables.vehicles);
        visit("serviceRecords", tables.serviceRecords);
        visit("fuelRecords", tables.fuelRecords);
        visit("breakdownCovers", tables.breakdownCovers);
        visit("garages", tables.garages);
        visit("storageLocations", tables.storageLocations);
        visit("insurancePolicies", tables.insurancePolicies);
        visit("vehiclePhotos", tables.vehiclePhotos);
        visit("vehicleDocuments", tables.vehicleDocuments);
    }

    // Every row of every table, one unsorted query each (on the worker).
    static SyncTables readAll(Session &session, const AppDatabase &database);
};

// The owner's reference-list entries as the document carries them: each entry's JSON
// object as text, keys in their stored order.
struct ReferenceEntryTexts {
    QStringList vehicleTypes;
    QStringList vehicleMakes;
    QStringList locationTypes;
};

// A sync document read back: its rows and the three reference-list values as they came
// (undefined when missing).
struct SyncDocument {
    SyncTables tables;
    QJsonValue vehicleTypes;
    QJsonValue vehicleMakes;
    QJsonValue locationTypes;
    // Rows left out for a text too long, by table key, and the lines that tell what was
    // cut or left out (IncomingTextLimits).
    QHash<QString, int> leftOut;
    QStringList textLines;
};

namespace sync_document {

constexpr int formatVersion = 6;
constexpr int schemaVersion = 15;

// The document as compact JSON with its keys in their fixed order.
QByteArray write(const SyncTables &tables, const ReferenceEntryTexts &lists, const QDateTime &exportedAt);

// Every check of an incoming document, before anything is written: fails with a
// SyncError of the owner's sentence for text that is not a PELD sync document, one of a
// newer format or schema, or one whose tables cannot be read.
SyncDocument read(const QByteArray &text);

// The file names of the live photo and document rows of a document text that the file
// name rule accepts; empty lists for anything unreadable. Never fails.
struct FileNames {
    QStringList photos;
    QStringList documents;
};
FileNames liveFileNames(const QByteArray &text);

} // namespace sync_document

} // namespace peld
