#include "core/bound_task.h"

namespace peld {

Q_LOGGING_CATEGORY(lcBoundTask, "peld.task")

} // namespace peld
