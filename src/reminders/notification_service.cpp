#include "reminders/notification_service.h"

namespace peld {

// Completes at once without doing anything.
QCoro::Task<void> NotificationService::reschedule() { co_return; }

} // namespace peld
