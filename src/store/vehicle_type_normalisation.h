#pragma once

#include "core/clock.h"

#include <QFuture>

namespace peld {

class AppDatabase;

// Rewrites the type of every live vehicle that holds a built-in type written another way
// (other letter case, spaces around it, a short alias) to the built-in name, with a new
// updated_at from `clock` for each. Gives the number of vehicles rewritten. Each rewrite is
// a statement of its own: after a failure the ones already rewritten keep their new type.
// Deleted vehicles and the owner's own types are left as they are.
QFuture<int> normaliseVehicleTypes(AppDatabase &database, const Clock &clock);

} // namespace peld
