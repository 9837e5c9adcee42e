#pragma once

#include <QCoroTask>
#include <QString>

namespace peld {

// Erases everything this application keeps on the device: every record, the photo,
// document and safety-copy folders, the settings and the secret store.
class EraseService {
public:
    virtual ~EraseService() = default;

    // True when `text`, trimmed and in capitals, is "ERASE": the owner's typed
    // confirmation before deleting all data.
    static bool isConfirmed(const QString &text);

    // Fails at the first step that fails (what was removed stays removed).
    virtual QCoro::Task<void> eraseEverything() = 0;
};

} // namespace peld
