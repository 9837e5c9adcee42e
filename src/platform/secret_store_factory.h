#pragma once

#include "core/app_paths.h"
#include "platform/secret_store.h"

#include <QCoroTask>

#include <memory>

namespace peld {

// The operating system's secret store when one answers, else the owner-only file in the
// application-support folder (and a warning saying so).
QCoro::Task<std::unique_ptr<SecretStore>> openSecretStore(const AppPaths &paths);

} // namespace peld
