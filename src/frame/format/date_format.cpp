#include "frame/format/date_format.h"

namespace peld {

// QDate::toString with a format uses the C locale, so the month names are English
// whatever the system's language.
QString formatDate(QDate date) { return date.toString(QStringLiteral("d MMM yyyy")); }

QString formatDate(const QDateTime &instant) { return formatDate(instant.toUTC().date()); }

} // namespace peld
