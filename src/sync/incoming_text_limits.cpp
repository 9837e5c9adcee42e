#include "sync/incoming_text_limits.h"

#include "records/stored_file_name.h"

#include <QDateTime>
#include <QJsonValue>

namespace peld {

namespace {

bool isIdKey(const QString &key)
{
    return key == QLatin1String("id") || key == QLatin1String("vehicleId") || key == QLatin1String("garageId")
           || key == QLatin1String("locationId");
}

QString singularOf(const QString &tableKey)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("vehicles"), QStringLiteral("Vehicle")},
        {QStringLiteral("serviceRecords"), QStringLiteral("Service record")},
        {QStringLiteral("fuelRecords"), QStringLiteral("Fuel or charging record")},
        {QStringLiteral("breakdownCovers"), QStringLiteral("Breakdown cover")},
        {QStringLiteral("garages"), QStringLiteral("Garage")},
        {QStringLiteral("storageLocations"), QStringLiteral("Location")},
        {QStringLiteral("insurancePolicies"), QStringLiteral("Insurance policy")},
        {QStringLiteral("vehiclePhotos"), QStringLiteral("Photo")},
        {QStringLiteral("vehicleDocuments"), QStringLiteral("Document")},
    };
    return names.value(tableKey, QStringLiteral("Record"));
}

// "policyNumber" -> "policy number".
QString wordsOf(const QString &key)
{
    QString words;
    for (const QChar c : key) {
        if (c.isUpper()) {
            words += u' ';
            words += c.toLower();
        } else {
            words += c;
        }
    }
    return words;
}

// At most `length` UTF-16 code units of `text`, never half of a pair.
QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString textOf(const QJsonObject &row, const char *key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    return value.isString() ? value.toString().simplified() : QString();
}

// The calendar date of a stored date, as whole milliseconds or ISO text.
QString dateOf(const QJsonObject &row)
{
    const QJsonValue value = row.value(QLatin1StringView("date"));
    QDateTime date;
    if (value.isDouble())
        date = QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()), Qt::UTC);
    else if (value.isString())
        date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return date.isValid() ? date.toUTC().toString(QStringLiteral("d MMM yyyy")) : QString();
}

// "Vehicle "AB12 CDE"", "Service record of 3 Mar 2024": the row as the owner knows it.
QString recordName(const QString &tableKey, const QJsonObject &row)
{
    QString name;
    if (tableKey == QLatin1String("vehicles")) {
        name = textOf(row, "registration");
        if (name.isEmpty())
            name = (textOf(row, "make") + u' ' + textOf(row, "model")).trimmed();
    } else if (tableKey == QLatin1String("serviceRecords") || tableKey == QLatin1String("fuelRecords")) {
        const QString date = dateOf(row);
        if (!date.isEmpty())
            return singularOf(tableKey) + QStringLiteral(" of ") + date;
    } else if (tableKey == QLatin1String("insurancePolicies")) {
        name = (textOf(row, "company") + u' ' + textOf(row, "policyNumber")).trimmed();
    } else if (tableKey == QLatin1String("breakdownCovers")) {
        name = textOf(row, "provider");
    } else if (tableKey == QLatin1String("vehiclePhotos")) {
        name = textOf(row, "fileName");
    } else if (tableKey == QLatin1String("vehicleDocuments")) {
        name = textOf(row, "title");
    } else {
        name = textOf(row, "name");
    }
    constexpr qsizetype shown = 40;
    if (name.size() > shown)
        name = cut(name, shown - 3) + QStringLiteral("...");
    if (name.isEmpty())
        return singularOf(tableKey) + QStringLiteral(" without a name");
    return singularOf(tableKey) + QStringLiteral(" \"") + name + u'"';
}

} // namespace

qsizetype IncomingTextLimits::maxCharsOf(const QString &tableKey, const QString &key)
{
    if (isIdKey(key))
        return maxIdChars;
    // A longer name is never one a store gave: the row is left out, and told.
    if (key == QLatin1String("fileName"))
        return maxStoredFileNameUnits;
    if (key == QLatin1String("notes"))
        return maxNotesChars;
    const bool services = tableKey == QLatin1String("breakdownCovers") && key == QLatin1String("serviceTypes");
    if (key == QLatin1String("address") || services)
        return maxAddressChars;
    return maxLineChars;
}

bool IncomingTextLimits::admit(const QString &tableKey, QJsonObject &row)
{
    QStringList cuts;
    QString tooLongId;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!it.value().isString())
            continue;
        const qsizetype limit = maxCharsOf(tableKey, it.key());
        if (it.value().toString().size() <= limit)
            continue;
        if (isIdKey(it.key()) || it.key() == QLatin1String("fileName")) {
            tooLongId = it.key();
            break;
        }
        it.value() = cut(it.value().toString(), limit);
        cuts.append(QStringLiteral("%1 cut to %2 characters").arg(wordsOf(it.key())).arg(limit));
    }
    if (!tooLongId.isEmpty()) {
        ++leftOut_[tableKey];
        tell(recordName(tableKey, row)
             + QStringLiteral(" was left out: its %1 is longer than any PELD makes").arg(wordsOf(tooLongId)));
        return false;
    }
    if (!cuts.isEmpty())
        tell(recordName(tableKey, row) + QStringLiteral(": ") + cuts.join(QStringLiteral(", ")));
    return true;
}

void IncomingTextLimits::tell(QString line)
{
    if (lines_.size() < maxToldLines)
        lines_.append(std::move(line));
    else
        ++untold_;
}

QStringList IncomingTextLimits::lines() const
{
    QStringList all = lines_;
    if (untold_ > 0)
        all.append(untold_ == 1 ? QStringLiteral("1 more record was cut or left out the same way")
                                : QStringLiteral("%1 more records were cut or left out the same way").arg(untold_));
    return all;
}

} // namespace peld
