#include "sync/sync_document.h"

#include "core/app_version.h"
#include "core/errors.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "records/reference_entry.h"
#include "records/stored_file_name.h"
#include "store/app_database.h"
#include "store/session.h"
#include "sync/incoming_text_limits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace peld {

SyncTables SyncTables::readAll(Session &session, const AppDatabase &database)
{
    SyncTables t;
    t.vehicles = session.select(database.vehicles());
    t.serviceRecords = session.select(database.serviceRecords());
    t.fuelRecords = session.select(database.fuelRecords());
    t.breakdownCovers = session.select(database.breakdownCovers());
    t.garages = session.select(database.garages());
    t.storageLocations = session.select(database.storageLocations());
    t.insurancePolicies = session.select(database.insurancePolicyRecords());
    t.vehiclePhotos = session.select(database.vehiclePhotos());
    t.vehicleDocuments = session.select(database.vehicleDocuments());
    return t;
}

namespace sync_document {

namespace {

QByteArray jsonArray(const QStringList &items)
{
    QByteArray text("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ',';
        text += items[i].toUtf8();
    }
    return text + ']';
}

DocumentRefusal notSyncFile()
{
    return DocumentRefusal(DocumentRefusal::Kind::notSyncFile, QStringLiteral("That file"),
                           QStringLiteral("is not a PELD sync file."));
}

DocumentRefusal damaged(const QString &what)
{
    return DocumentRefusal(DocumentRefusal::Kind::damaged, QStringLiteral("That sync file"),
                           QStringLiteral("is damaged (%1).").arg(what));
}

// A JSON number whose value is a whole number: JSON keeps no difference between 6 and
// 6.0 (or 6e0), so neither does this; 6.5, a text and a non-finite value are not.
bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return true;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number;
}

// Whether the whole number `value` is above `limit`, without squeezing a large double
// into an integer.
bool isAbove(const QJsonValue &value, int limit)
{
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return value.toInteger() > limit;
    return value.toDouble() > limit;
}

template <typename R>
void decodeRows(const QJsonObject &tables, const char *key, std::vector<R> &rows, IncomingTextLimits &limits)
{
    const QJsonValue value = tables.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return;
    const DocumentRefusal refusal = damaged(QLatin1StringView(key));
    if (!value.isArray())
        throw refusal;
    const QJsonArray items = value.toArray();
    rows.reserve(size_t(items.size()));
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            throw refusal;
        QJsonObject row = item.toObject();
        if (!limits.admit(QLatin1StringView(key), row))
            continue;
        try {
            rows.push_back(R::fromJson(row));
        } catch (const std::exception &) {
            throw refusal;
        }
        // A row is known by its id: one without cannot be merged.
        if (rows.back().id.isEmpty())
            throw refusal;
    }
}

QStringList liveNames(const QJsonValue &value, const QStringList &extensions)
{
    QStringList names;
    if (!value.isArray())
        return names;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject row = item.toObject();
        const QJsonValue deletedAt = row.value(QLatin1StringView("deletedAt"));
        const QJsonValue fileName = row.value(QLatin1StringView("fileName"));
        if (!(deletedAt.isNull() || deletedAt.isUndefined()) || !fileName.isString())
            continue;
        if (isSafeFileName(fileName.toString(), extensions))
            names.append(fileName.toString());
    }
    return names;
}

} // namespace

QByteArray write(const SyncTables &tables, const ReferenceEntryTexts &lists, const QDateTime &exportedAt)
{
    QByteArray text;
    text += R"({"format":"peld-sync","formatVersion":)" + QByteArray::number(formatVersion);
    text += R"(,"appVersion":)" + reference_entry::jsonString(appVersion()).toUtf8();
    text += R"(,"schemaVersion":)" + QByteArray::number(schemaVersion);
    const EntryStamp stamp = exportedAt.toMSecsSinceEpoch() * 1000;
    text += R"(,"exportedAt":)" + reference_entry::jsonString(reference_entry::formatStamp(stamp)).toUtf8();
    text += R"(,"vehicleTypes":)" + jsonArray(lists.vehicleTypes);
    text += R"(,"vehicleMakes":)" + jsonArray(lists.vehicleMakes);
    text += R"(,"locationTypes":)" + jsonArray(lists.locationTypes);
    text += R"(,"tables":{)";
    bool first = true;
    SyncTables::forEach(tables, [&](const char *key, const auto &rows) {
        if (!first)
            text += ',';
        first = false;
        text += '"';
        text += key;
        text += R"(":[)";
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i > 0)
                text += ',';
            rows[i].schema().appendJsonText(text, rows[i]);
        }
        text += ']';
    });
    text += "}}";
    return text;
}

SyncDocument read(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw notSyncFile();
    const QJsonObject root = document.object();
    if (root.value(QLatin1StringView("format")) != QJsonValue(QStringLiteral("peld-sync")))
        throw notSyncFile();
    const QJsonValue format = root.value(QLatin1StringView("formatVersion"));
    const QJsonValue schema = root.value(QLatin1StringView("schemaVersion"));
    if (!isWholeNumber(format) || !isWholeNumber(schema))
        throw damaged(QStringLiteral("missing version"));
    if (isAbove(format, formatVersion) || isAbove(schema, schemaVersion))
        throw DocumentRefusal(DocumentRefusal::Kind::newer, QStringLiteral("That file"),
                              QStringLiteral("was made by a newer version of PELD. Update this device to the same "
                                             "version first, then try again."));
    // Both versions count from 1.
    if (!isAbove(format, 0))
        throw damaged(QStringLiteral("formatVersion"));
    if (!isAbove(schema, 0))
        throw damaged(QStringLiteral("schemaVersion"));
    const QJsonValue tables = root.value(QLatin1StringView("tables"));
    if (!tables.isObject())
        throw damaged(QStringLiteral("no data"));

    SyncDocument result;
    const QJsonObject tableObject = tables.toObject();
    IncomingTextLimits limits;
    SyncTables::forEach(result.tables,
                        [&](const char *key, auto &rows) { decodeRows(tableObject, key, rows, limits); });
    result.leftOut = limits.leftOut();
    result.textLines = limits.lines();
    result.vehicleTypes = root.value(QLatin1StringView("vehicleTypes"));
    result.vehicleMakes = root.value(QLatin1StringView("vehicleMakes"));
    result.locationTypes = root.value(QLatin1StringView("locationTypes"));
    return result;
}

FileNames liveFileNames(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue tables = document.object().value(QLatin1StringView("tables"));
    if (!tables.isObject())
        return {};
    const QJsonObject object = tables.toObject();
    return {liveNames(object.value(QLatin1StringView("vehiclePhotos")), PhotoService::photoExtensions()),
            liveNames(object.value(QLatin1StringView("vehicleDocuments")), DocumentService::documentExtensions())};
}

} // namespace sync_document

} // namespace peld
