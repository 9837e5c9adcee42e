#pragma once

// The insurance rules: by calendar day, whether a policy has not started, is current or
// has expired, and which of a vehicle's policies is the relevant one, whose end date is
// the vehicle's insurance renewal date. Pure functions of their arguments and of today.
//
// The money and e-mail text checks that go with the policy screens live in
// core/money_text.h (poundsToPence, isValidPounds, penceToPoundsText) and
// store/email_check.h (isPlausibleEmail); they are reached through this header too.

#include "core/money_text.h"
#include "store/email_check.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <ranges>

namespace peld {

enum class PolicyStatus { current, expired, notStarted };

// "PolicyStatus.current", "PolicyStatus.expired", "PolicyStatus.notStarted".
QString toString(PolicyStatus status);

// The calendar day of an instant: its date in UTC. Stored dates hold midnight UTC of the
// chosen day, so this is the chosen day whatever the local zone.
inline QDate calendarDayOf(const QDateTime &instant) { return instant.toUTC().date(); }

// Today for the rules: the date `now` shows in its own zone (a local time its local date,
// a UTC time its UTC date); without `now`, the owner's local date.
QDate policyToday(const std::optional<QDateTime> &now = std::nullopt);

// Not started before the start day, expired after the end day, otherwise current (both
// the start day and the end day count as current).
PolicyStatus policyStatusOn(const QDateTime &start, const QDateTime &end, QDate today);
PolicyStatus policyStatus(const QDateTime &start, const QDateTime &end,
                          const std::optional<QDateTime> &now = std::nullopt);
bool isPolicyCurrent(const QDateTime &start, const QDateTime &end, const std::optional<QDateTime> &now = std::nullopt);

// Of `items` (policies or anything with a start and an end given by the two accessors):
// among those that have not expired on `today` (current or not started yet) the one that
// ends last; when all have expired, the one that ended last; on equal end instants the
// first in the list. Nothing for an empty list.
template <std::ranges::input_range Items, typename StartOf, typename EndOf>
std::optional<std::ranges::range_value_t<Items>> pickRelevantPolicy(const Items &items, StartOf startOf, EndOf endOf,
                                                                    QDate today = QDate::currentDate())
{
    using Item = std::ranges::range_value_t<Items>;
    const Item *latest = nullptr;
    const Item *candidate = nullptr;
    for (const Item &item : items) {
        const QDateTime end = std::invoke(endOf, item);
        if (!latest || end > std::invoke(endOf, *latest))
            latest = &item;
        const bool notStarted = today < calendarDayOf(std::invoke(startOf, item));
        const bool notExpired = today <= calendarDayOf(end);
        if ((notStarted || notExpired) && (!candidate || end > std::invoke(endOf, *candidate)))
            candidate = &item;
    }
    if (const Item *picked = candidate ? candidate : latest)
        return *picked;
    return std::nullopt;
}

// The end of the relevant item, or nothing for an empty list.
template <std::ranges::input_range Items, typename StartOf, typename EndOf>
std::optional<QDateTime> renewalDateFor(const Items &items, StartOf startOf, EndOf endOf,
                                        QDate today = QDate::currentDate())
{
    if (const auto picked = pickRelevantPolicy(items, startOf, endOf, today))
        return std::invoke(endOf, *picked);
    return std::nullopt;
}

} // namespace peld
