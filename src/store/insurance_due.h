#pragma once

#include "core/clock.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QString>

namespace peld {

class AppDatabase;
class Session;

// The moment one write runs at, read once from the clock: `now` (UTC, whole seconds) for
// every stamp it writes and `today` (the owner's local date) for the insurance rules.
struct WriteTime {
    QDateTime now;
    QDate today;

    static WriteTime from(const Clock &clock);
};

// Keeps a vehicle's stored insurance due date equal to the end of its relevant live
// policy. A vehicle without live policies keeps its date unless `clearWhenNone` is set,
// which clears it. Nothing is written when the date already stored is the one worked
// out, nor for an id that no vehicle row (live or deleted) has.
//
// On the worker, inside the caller's transaction when the caller needs one.
void refreshInsuranceDue(Session &session, const AppDatabase &database, const QString &vehicleId,
                         const WriteTime &at, bool clearWhenNone = false);
// Refreshes, without clearing, every vehicle that has a live policy, in the order their
// ids first appear among the policies. Outside a transaction a failure stops the run at
// that vehicle; the ones before keep their new dates.
void refreshAllInsuranceDue(Session &session, const AppDatabase &database, const WriteTime &at);

// The same as operations of the database, run on its worker.
QFuture<void> refreshInsuranceDue(AppDatabase &database, const QString &vehicleId, const Clock &clock,
                                  bool clearWhenNone = false);
QFuture<void> refreshAllInsuranceDue(AppDatabase &database, const Clock &clock);

} // namespace peld
