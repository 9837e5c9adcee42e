#include "sync/auto_sync.h"

namespace peld {

namespace {
AutoSync *instance_ = nullptr;
}

AutoSync *AutoSync::instance() { return instance_; }

void AutoSync::setInstance(AutoSync *autoSync) { instance_ = autoSync; }

} // namespace peld
