/*
 * Status functions of the insurance rules; each public form comes down to policyStatusOn, which
 * compares calendar days only.
 */
#include "store/insurance_rules.h"

namespace peld {

QString toString(PolicyStatus status)
{
    switch (status) {
    case PolicyStatus::current:
        return QStringLiteral("PolicyStatus.current");
    case PolicyStatus::expired:
        return QStringLiteral("PolicyStatus.expired");
    case PolicyStatus::notStarted:
        return QStringLiteral("PolicyStatus.notStarted");
    }
    // Reached only for a value outside the three enumerators, and gives an empty string.
    return {};
}

QDate policyToday(const std::optional<QDateTime> &now)
{
    return now ? now->date() : QDate::currentDate();
}

PolicyStatus policyStatusOn(const QDateTime &start, const QDateTime &end, QDate today)
{
    // The start is tested first, so a day before the start counts as not started even when the end
    // lies earlier. Example: with start 2024-01-01 and end 2024-12-31, 2024-12-31 is current and
    // 2025-01-01 has expired.
    if (today < calendarDayOf(start))
        return PolicyStatus::notStarted;
    if (today > calendarDayOf(end))
        return PolicyStatus::expired;
    return PolicyStatus::current;
}

PolicyStatus policyStatus(const QDateTime &start, const QDateTime &end, const std::optional<QDateTime> &now)
{
    return policyStatusOn(start, end, policyToday(now));
}

bool isPolicyCurrent(const QDateTime &start, const QDateTime &end, const std::optional<QDateTime> &now)
{
    return policyStatus(start, end, now) == PolicyStatus::current;
}

} // namespace peld
