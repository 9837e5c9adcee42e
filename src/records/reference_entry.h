#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace peld {

class Clock;

// The stamp of a reference-list entry: microseconds since the Unix epoch, UTC.
using EntryStamp = qint64;

// The shared rules of the owner's reference-list entries (vehicle types, location types
// and makes), as the settings store and the sync document hold them.
namespace reference_entry {

// Trimmed, every run of whitespace made one space.
QString tidy(const QString &name);

// The clock's current instant as a stamp.
EntryStamp now(const Clock &clock);

// The stamp cut to whole seconds.
EntryStamp wholeSeconds(EntryStamp stamp);

// "2026-03-14T12:00:30.250Z", with three more digits when the microseconds are not all
// zero.
QString formatStamp(EntryStamp stamp);

// Reads the ISO-8601 forms "yyyy-MM-ddTHH:mm:ss" with an optional fraction of up to nine
// digits and an optional "Z" or offset ("+01:00", "+0100"); a text without a zone is
// local time. Anything else, or a value that is not text, gives the epoch.
EntryStamp parseStamp(const QJsonValue &value);

// A tidied text of 1 to `maxLength` UTF-16 code units, or nothing when the value is not
// text or is empty or too long once tidied.
std::optional<QString> readName(const QJsonValue &value, int maxLength);

// True only for the JSON value true.
bool readDeleted(const QJsonValue &value);

// `text` as a JSON string literal, quotes included.
QString jsonString(const QString &text);

// "true" or "false".
inline QString jsonFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace reference_entry

} // namespace peld
