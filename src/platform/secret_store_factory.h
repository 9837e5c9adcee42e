#pragma once

#include "core/app_paths.h"
#include "platform/chosen_secret_store.h"

#include <QCoroTask>

#include <memory>

namespace peld {

class SettingsStore;

// The two stores PELD can keep its secrets in.
struct SecretStoreCandidates {
    std::unique_ptr<SecretStore> system; // the operating system's store
    bool systemAnswers = false;          // it answered a read at this start
    std::unique_ptr<SecretStore> file;   // the owner-only file
};

// The store the settings remember; where they name none (a first run, or an older
// version), the one that holds PELD's secrets; else the system's store when it answers,
// and the file only where it does not and no records exist yet. A system store that does
// not answer is kept all the same when records exist: its failures reach the lock screen,
// which never offers a new password over them.
QCoro::Task<std::unique_ptr<ChosenSecretStore>> chooseSecretStore(SecretStoreCandidates candidates,
                                                                  SettingsStore &settings, bool holdsRecords);

// The same over the operating system's store and the file in the application-support
// folder.
QCoro::Task<std::unique_ptr<SecretStore>> openSecretStore(const AppPaths &paths, SettingsStore &settings,
                                                          bool holdsRecords);

} // namespace peld
