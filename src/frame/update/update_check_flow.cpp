#include "frame/update/update_check_flow.h"

#include "core/app_version.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QScopeGuard>

namespace peld {

Q_LOGGING_CATEGORY(lcUpdateFlow, "peld.update.flow")

QString updateCheckingNotice() { return QStringLiteral("Checking for updates..."); }

QString updateAlreadyRunningNotice() { return QStringLiteral("An update check is already running."); }

QString updateFailedNotice()
{
    return QStringLiteral("Could not check for updates. Please check your internet connection and try again.");
}

QString updateLatestNotice()
{
    return QStringLiteral("You have the latest version of PELD (%1).").arg(appVersion());
}

QString updateStoreFailedNotice(const QString &url)
{
    return QStringLiteral("Could not open the store page. The address is ") + url;
}

UpdateCheckFlow::UpdateCheckFlow(UpdateChecker *checker) : state_(std::make_shared<State>())
{
    state_->checker = checker;
}

QCoro::Task<void> UpdateCheckFlow::run(bool manual, bool updatesEnabled, UpdateCheckHooks hooks)
{
    return runChecked(state_, manual, updatesEnabled, std::move(hooks));
}

QCoro::Task<void> UpdateCheckFlow::runChecked(std::shared_ptr<State> state, bool manual,
                                              bool updatesEnabled, UpdateCheckHooks hooks)
{
    if (state->checking) {
        if (manual)
            hooks.showNotice(updateAlreadyRunningNotice(), NoticeKind::info);
        co_return;
    }
    state->checking = true;
    const auto done = qScopeGuard([&state] { state->checking = false; });
    try {
        if (!manual && !updatesEnabled)
            co_return;
        if (manual)
            hooks.showNotice(updateCheckingNotice(), NoticeKind::info);
        if (!state->checker)
            co_return;
        const UpdateFetch fetched = co_await state->checker->fetch();
        if (!fetched.ok) {
            if (manual)
                hooks.showNotice(updateFailedNotice(), NoticeKind::failure);
            co_return;
        }
        const std::optional<UpdateOffer> offer = parseUpdateOffer(fetched.body);
        if (!offer) {
            if (manual)
                hooks.showNotice(updateLatestNotice(), NoticeKind::info);
            co_return;
        }
        hooks.withdrawNotices();
        if (!hooks.mayOffer())
            co_return;
        qCDebug(lcUpdateFlow) << "offering" << offer->toString();
        const UpdateChoice choice = co_await hooks.askOwner(*offer);
        if (choice != UpdateChoice::yes)
            co_return;
        const std::optional<QUrl> address = storeAddressToOpen(*offer);
        if (!address || !hooks.openAddress(*address))
            hooks.showNotice(updateStoreFailedNotice(offer->url), NoticeKind::failure);
    } catch (const std::exception &e) {
        qCDebug(lcUpdateFlow) << "update check failed:" << e.what();
    } catch (...) {
        qCDebug(lcUpdateFlow) << "update check failed";
    }
}

} // namespace peld
