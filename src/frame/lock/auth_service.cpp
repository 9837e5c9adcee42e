#include "frame/lock/auth_service.h"

namespace peld {

namespace {
AuthService *instance_ = nullptr;
}

AuthService *AuthService::instance() { return instance_; }

void AuthService::setInstance(AuthService *service) { instance_ = service; }

} // namespace peld
