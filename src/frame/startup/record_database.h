#pragma once

#include "core/errors.h"

#include <QFuture>

namespace peld {

class Clock;

// What a probe fails with when the file opens but its pages do not pass the check.
class DamagedRecords : public UserError {
public:
    using UserError::UserError;
};

// The open record database as the application frame drives it: start-up probes it (the
// first statement opens the file and runs the schema step), the root refreshes the
// stored insurance due dates when the window comes back and closes it at the end.
class RecordDatabase {
public:
    virtual ~RecordDatabase() = default;

    // Opens the file and checks it; fails when it cannot be opened or its schema step fails,
    // with DamagedRecords when it opens but is damaged.
    virtual QFuture<void> probe() = 0;
    // Brings the stored insurance due date of every vehicle with a live policy in step
    // with its policies, as of `clock`'s now.
    virtual QFuture<void> refreshAllInsuranceDue(const Clock &clock) = 0;
    // Rewrites every live vehicle's type to its built-in spelling, stamped by `clock`.
    virtual QFuture<void> normaliseVehicleTypes(const Clock &clock) = 0;
    // Whether any table holds a row (deleted ones included): records exist that a lost
    // password would leave behind.
    virtual QFuture<bool> holdsRecords() { return QtFuture::makeReadyFuture(false); }
    // Puts a new, empty store in place of the file, whatever the file holds (an erase of
    // everything being finished, even over a damaged file); the system's reason when the
    // file cannot be removed.
    virtual QFuture<void> replaceWithEmpty() = 0;
    // Ends the connection and its worker.
    virtual QFuture<void> close() = 0;
};

} // namespace peld
