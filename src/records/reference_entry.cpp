/*
 * Reads and writes the fields of a reference-list entry: it tidies and length-checks names, and
 * converts stamps between microseconds since the epoch and UTC text. formatStamp and parseStamp
 * are paired, so a stamp formatted here reads back to the same value. wholeSeconds gives the
 * one-second grain at which stamps are compared.
 */
#include "records/reference_entry.h"

#include "core/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

namespace peld::reference_entry {

QString tidy(const QString &name) { return name.simplified(); }

// The clock gives milliseconds, so a fresh stamp ends in three zero digits and formats with only
// three fraction digits.
EntryStamp now(const Clock &clock) { return clock.nowUtc().toMSecsSinceEpoch() * 1000; }

EntryStamp wholeSeconds(EntryStamp stamp)
{
    constexpr qint64 second = 1'000'000;
    qint64 seconds = stamp / second;
    // Rounds down rather than toward zero. For -1'500'000, division gives -1 with remainder
    // -500'000, so seconds becomes -2 and the result is -2'000'000.
    if (stamp % second < 0)
        --seconds;
    return seconds * second;
}

QString formatStamp(EntryStamp stamp)
{
    const EntryStamp seconds = wholeSeconds(stamp);
    // Always 0 to 999'999, because wholeSeconds rounds down.
    const qint64 micros = stamp - seconds;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds / 1'000'000, Qt::UTC);
    QString text = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'.'
                   + QStringLiteral("%1").arg(micros / 1000, 3, 10, QLatin1Char('0'));
    // For a stamp of 1'500'250, micros is 500'250: ".500" first, then "250", giving
    // "1970-01-01T00:00:01.500250Z".
    if (micros % 1000 != 0)
        text += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    return text + u'Z';
}

EntryStamp parseStamp(const QJsonValue &value)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}:[0-9]{2})(?:\\.([0-9]{1,9}))?"
                       "(Z|[+-][0-9]{2}:?[0-9]{2})?")));
    if (!value.isString())
        return 0;
    const QRegularExpressionMatch match = form.match(value.toString().trimmed());
    if (!match.hasMatch())
        return 0;
    QString base = match.captured(1);
    // The pattern also accepts a space before the time; it is made a "T" so that one format string
    // parses both forms.
    base[10] = u'T';
    const QString zone = match.captured(3);
    // Without a zone, fromString gives local time; that is how a zoneless text is read.
    QDateTime at = QDateTime::fromString(base, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (at.isValid() && !zone.isEmpty()) {
        int offsetSeconds = 0;
        if (zone != QLatin1String("Z")) {
            const QString digits = QString(zone).remove(u':');
            // "+05:30" and "+0530" both become "+0530", giving (5 * 60 + 30) * 60 = 19800 seconds.
            offsetSeconds = (digits.mid(1, 2).toInt() * 60 + digits.mid(3, 2).toInt()) * 60;
            if (zone.startsWith(u'-'))
                offsetSeconds = -offsetSeconds;
        }
        at = QDateTime(at.date(), at.time(), QTimeZone(offsetSeconds));
    }
    if (!at.isValid())
        return 0;
    // Padded or cut to six digits of microseconds: "25" becomes 250000, and a nine-digit fraction
    // loses its last three.
    const QString fraction = match.captured(2).leftJustified(6, u'0').left(6);
    return at.toSecsSinceEpoch() * 1'000'000 + fraction.toLongLong();
}

std::optional<QString> readName(const QJsonValue &value, int maxLength)
{
    if (!value.isString())
        return std::nullopt;
    const QString name = tidy(value.toString());
    if (name.isEmpty() || name.size() > maxLength)
        return std::nullopt;
    return name;
}

bool readDeleted(const QJsonValue &value) { return value.isBool() && value.toBool(); }

QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Serialising a one-element array lets QJsonDocument do the escaping; dropping the first and
    // last bytes removes the brackets and keeps the quoted literal.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace peld::reference_entry
