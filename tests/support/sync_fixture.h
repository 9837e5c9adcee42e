#pragma once

#include "core/app_paths.h"
#include "core/settings_store.h"
#include "records/location_type_service.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "store/app_database.h"
#include "sync/bundle_writer.h"
#include "sync/sync_busy.h"
#include "sync/sync_service.h"
#include "support/await.h"
#include "support/fixed_clock.h"
#include "support/sample_records.h"
#include "support/test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace peld::test {

// One device: a real database file, settings file, photo, document and safety-copy
// folders in a temporary folder (or in `home`, which outlives the device, so that a
// second device, or another process, finds them as they were left), with the sync
// service over them.
struct SyncDevice {
    SyncDevice() : SyncDevice(QString()) {}
    explicit SyncDevice(const QString &home) : root(home.isEmpty() ? dir.path() : home) {}

    QTemporaryDir dir;
    QString root;
    FixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0, 30), Qt::UTC)};
    AppPaths paths = AppPaths::under(root);
    std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(paths, clock);
    SettingsStore settings{QDir(root).filePath(QStringLiteral("settings.json"))};
    VehicleTypeService vehicleTypes{settings, clock};
    LocationTypeService locationTypes{settings, clock};
    VehicleMakeService vehicleMakes{settings, vehicleTypes, clock};
    SyncBusy busy;
    SyncService::Folders folders{QDir(root).filePath(QStringLiteral("photo_store")),
                                 QDir(root).filePath(QStringLiteral("document_store")),
                                 QDir(root).filePath(QStringLiteral("backups"))};
    SyncService sync{*db, vehicleTypes, locationTypes, &vehicleMakes, folders, busy, clock};

    QString photoPath(const QString &name) const { return folders.photos + u'/' + name; }
    QString documentPath(const QString &name) const { return folders.documents + u'/' + name; }

    template <typename R>
    void put(const Table<R> &table, const R &row)
    {
        await(db->insertOrUpdate(table, Companion<R>::whole(row)));
    }
    template <typename R>
    std::vector<R> rows(const Table<R> &table)
    {
        return await(db->select(table, Query<R>().orderBy(&R::id)));
    }
    QStringList backups() const { return QDir(folders.backups).entryList(QDir::Files, QDir::Name); }
};

// The nine tables of a records document, each table's rows by id.
inline QJsonObject tablesIn(const QByteArray &document)
{
    QJsonObject tables = QJsonDocument::fromJson(document).object().value("tables").toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        QVariantList rows = it->toArray().toVariantList();
        std::sort(rows.begin(), rows.end(), [](const QVariant &a, const QVariant &b) {
            return a.toMap().value("id").toString() < b.toMap().value("id").toString();
        });
        *it = QJsonArray::fromVariantList(rows);
    }
    return tables;
}

// The same of everything on a device.
inline QJsonObject tablesOf(SyncDevice &device) { return tablesIn(await(device.sync.buildExportJson())); }

inline QDateTime at(int second) { return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(second); }

// A bundle written by device `a`'s own export, of one vehicle it is given first.
inline QString bundleOfOneVehicle(SyncDevice &a)
{
    a.put(a.db->vehicles(), sampleVehicle(QStringLiteral("v1"), at(0)));
    const QString path = a.dir.filePath(QStringLiteral("from-a.peld"));
    await(a.sync.buildBundle(path));
    return path;
}

// Bundle bytes written by hand, so that tests can also build what our writer never
// writes: odd lengths, hostile names, missing closing entries.
class BundleBytes {
public:
    BundleBytes() : bytes_("PELDBND1") {}

    BundleBytes &entry(const QByteArray &name, const QByteArray &data)
    {
        return raw(quint32(name.size()), name, quint64(data.size()), data);
    }
    BundleBytes &end() { return entry("_end", {}); }
    // Lengths as given, whatever the name and data really hold.
    BundleBytes &raw(quint32 nameLength, const QByteArray &name, quint64 dataLength, const QByteArray &data)
    {
        bytes_ += BundleWriter::u32(nameLength) + name + BundleWriter::u64(dataLength) + data;
        return *this;
    }
    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The header of a sync document with the given version values written as they are, and
// `tables` as the text of the "tables" value.
inline QByteArray documentWithHeader(const QByteArray &formatVersion, const QByteArray &schemaVersion,
                                     const QByteArray &tables = "{}")
{
    return R"({"format":"peld-sync","formatVersion":)" + formatVersion + R"(,"schemaVersion":)" + schemaVersion +
           R"(,"tables":)" + tables + "}";
}

} // namespace peld::test
