#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace peld {

// Keeps one Escape (or Cancel, or the window's close button) from dropping what the owner
// typed in a dialog's form. The dialog calls markUnchanged() once its fields hold their
// first values and routes its reject() through reject(): while the form differs from
// then, "Discard changes?" is asked first and the dialog closes only on "Discard".
//
//     void MyDialog::reject() { leaveCheck_.reject([this] { QDialog::reject(); }); }
class DialogLeaveCheck {
public:
    DialogLeaveCheck(QDialog *dialog, QWidget *form);

    void markUnchanged();
    bool hasChanges() const;
    // Rejects at once (calls `rejectNow`) when nothing changed; otherwise asks first.
    void reject(std::function<void()> rejectNow);

private:
    QPointer<QDialog> dialog_;
    QPointer<QWidget> form_;
    QStringList unchanged_;
    bool asking_ = false;
};

} // namespace peld
