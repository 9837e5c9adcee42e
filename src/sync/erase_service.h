#pragma once

#include "core/errors.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace peld {

// What an erase of everything left on the device: the files and folders it could not
// delete, by full path. The device is as new all the same (no password, no records).
struct EraseOutcome {
    QStringList leftBehind;
};

// An erase that began (its mark is written, the password may already be gone) and could
// not be carried through: the records may still be there. The next start finishes it.
class EraseUnfinished : public UserError {
public:
    using UserError::UserError;
};

// Erases everything this application keeps on the device: every record, the photo,
// document and safety-copy folders, the settings and the secret store.
class EraseService {
public:
    virtual ~EraseService() = default;

    // True when `text`, trimmed and in capitals, is "ERASE": the owner's typed
    // confirmation before deleting all data.
    static bool isConfirmed(const QString &text);

    // The sentence naming what an erase could not delete ("PELD could not delete 1 file:
    // <path>"): the first few paths, and how many more; empty when nothing was left.
    static QString leftBehindText(const QStringList &paths);

    // Goes past every file that cannot be deleted and names them in the outcome. Fails
    // with EraseUnfinished when the erase began but could not be carried through (what
    // was removed stays removed), with UserError when it could not begin.
    virtual QCoro::Task<EraseOutcome> eraseEverything() = 0;
};

} // namespace peld
