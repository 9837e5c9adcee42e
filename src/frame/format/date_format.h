#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace peld {

// A calendar date as "5 Mar 2026" (English month abbreviations); empty when invalid.
QString formatDate(QDate date);
// The UTC calendar date of an instant, so a date held as midnight UTC shows the same
// day in every time zone.
QString formatDate(const QDateTime &instant);

} // namespace peld
