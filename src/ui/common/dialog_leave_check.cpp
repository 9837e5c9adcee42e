/*
 * Guards a dialog's rejection with a snapshot of its form. The snapshot taken at markUnchanged is
 * compared with the form's current one; when they differ, reject asks discardChangesDialog and
 * calls `rejectNow` only on "Discard". The `asking_` flag keeps repeated requests from stacking
 * prompts.
 */
#include "ui/common/dialog_leave_check.h"

#include "core/bound_task.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_snapshot.h"

#include <QDialog>

namespace peld {

DialogLeaveCheck::DialogLeaveCheck(QDialog *dialog, QWidget *form) : dialog_(dialog), form_(form) {}

void DialogLeaveCheck::markUnchanged()
{
    if (form_)
        unchanged_ = formSnapshot(form_);
}

// Until markUnchanged is called, `unchanged_` is empty, so any non-empty snapshot counts as a
// change.
bool DialogLeaveCheck::hasChanges() const { return form_ && formSnapshot(form_) != unchanged_; }

void DialogLeaveCheck::reject(std::function<void()> rejectNow)
{
    if (!dialog_ || !hasChanges()) {
        rejectNow();
        return;
    }
    // exchange returns the old flag: a second reject while the question is open is dropped.
    if (std::exchange(asking_, true))
        return;
    bindResult(dialog_.data(), discardChangesDialog(dialog_), [this, rejectNow = std::move(rejectNow)](bool discard) {
        // The flag is cleared first, so a later reject can ask again.
        asking_ = false;
        if (discard)
            rejectNow();
    });
}

} // namespace peld
