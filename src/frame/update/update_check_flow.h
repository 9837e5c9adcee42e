#pragma once

#include "core/notice_kind.h"
#include "frame/update/update_checker.h"
#include "frame/update/update_offer.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace peld {

// What one update check asks of the screen that runs it (the application root).
struct UpdateCheckHooks {
    // Shows a short notice of the check; a newer one of the check takes the place of an
    // info notice of it still on screen.
    std::function<void(const QString &, NoticeKind)> showNotice;
    // Takes away the check's own info notices still on screen or waiting (the "Checking"
    // notice once the offer is ready); failures and other notices stay.
    std::function<void()> withdrawNotices;
    // Whether an offer may be shown now: the root is still there, locked, without a
    // sample session, and has a place to show the dialog.
    std::function<bool()> mayOffer;
    // Shows the offer dialog and gives the owner's answer (closing it answers no).
    std::function<QCoro::Task<UpdateChoice>(const UpdateOffer &)> askOwner;
    // Opens an address in the browser or store; false when nothing was opened.
    std::function<bool(const QUrl &)> openAddress;
};

// The notices of the update check.
QString updateCheckingNotice();
QString updateAlreadyRunningNotice();
QString updateFailedNotice();
QString updateLatestNotice();
QString updateStoreFailedNotice(const QString &url);

// The update check from the feed to the store page: one at a time, automatic checks only
// while switched on, progress and failure notices only for a check the owner asked for.
// Never fails. Safe to destroy while a check runs: the running check then ends without
// touching it.
class UpdateCheckFlow {
public:
    explicit UpdateCheckFlow(UpdateChecker *checker);

    // True while a check runs; a check started meanwhile does nothing but, when the owner
    // asked for it, say that one is already running.
    bool isChecking() const { return state_->checking; }

    // `manual` for the owner's check from the lock screen; `updatesEnabled` is the
    // owner's "Check for updates" preference, which only automatic checks obey.
    QCoro::Task<void> run(bool manual, bool updatesEnabled, UpdateCheckHooks hooks);

private:
    struct State {
        QPointer<UpdateChecker> checker;
        bool checking = false;
    };
    static QCoro::Task<void> runChecked(std::shared_ptr<State> state, bool manual,
                                        bool updatesEnabled, UpdateCheckHooks hooks);

    std::shared_ptr<State> state_;
};

} // namespace peld
