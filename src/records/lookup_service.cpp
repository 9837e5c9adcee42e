#include "records/lookup_service.h"

#include <QPointer>

namespace peld {

namespace {
QPointer<LookupService> current;
}

LookupService *LookupService::instance() { return current.data(); }

void LookupService::setInstance(LookupService *service) { current = service; }

} // namespace peld
