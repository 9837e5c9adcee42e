/*
 * Stands in for one cloud drive as both its sync service and its sign-in, so auth() hands back
 * this same object. A test sets the public fields before a call and reads them after it. The flags
 * make the matching call throw CloudError, the counters count sign-outs, deletions and runs, and
 * log, when set, gets one "name.operation" line per call. run reports each runProgress text, then
 * waits for runGate if set, then calls runFailure if set, and only then returns runResult.
 */
#pragma once

#include "core/errors.h"
#include "sync/cloud_auth.h"
#include "sync/cloud_sync_service.h"

#include <QCoroFuture>
#include <QFuture>
#include <QStringList>

#include <functional>
#include <optional>

namespace peld::test {

// One cloud drive whose sign-in a test decides: signed in or not, or failing to say.
// With `log` set, every call is written there as "<name>.<operation>".
class FakeCloudDrive final : public CloudSyncService, public CloudAuth {
public:
    explicit FakeCloudDrive(QString name, bool signedIn = false) : signedIn(signedIn), name_(std::move(name)) {}

    bool signedIn;
    bool failSignInQuestion = false;
    bool failSignOut = false;
    bool failDelete = false;
    int signOuts = 0;
    int deletions = 0;
    QStringList *log = nullptr;

    // What `run` reports, gives or raises (when `runFailure` is set, after the progress).
    QStringList runProgress;
    CloudSyncResult runResult;
    std::function<void()> runFailure;
    int runs = 0;
    // When set, `run` waits for it before it ends.
    std::optional<QFuture<void>> runGate;

    QString name() const override { return name_; }
    CloudAuth &auth() override { return *this; }
    QCoro::Task<bool> isSignedIn() override
    {
        // The call is logged before the failure flag is checked, so a throwing question still
        // shows in the log.
        note("isSignedIn");
        if (failSignInQuestion)
            throw CloudError(QStringLiteral("The secret store did not answer."));
        co_return signedIn;
    }
    QCoro::Task<DeviceCode> beginSignIn() override
    {
        note("beginSignIn");
        co_return DeviceCode{QStringLiteral("device"), QStringLiteral("ABCD-EFGH"),
                             QStringLiteral("https://www.microsoft.com/link"), {}, 5};
    }
    // Succeeds at once whatever code is given and never consults the cancel test; isSignedIn then
    // reports true.
    QCoro::Task<void> completeSignIn(DeviceCode, CancelTest) override
    {
        note("completeSignIn");
        signedIn = true;
        co_return;
    }
    QCoro::Task<std::optional<QString>> accountName() override
    {
        note("accountName");
        co_return std::nullopt;
    }
    QCoro::Task<void> signOut() override
    {
        note("signOut");
        // signOuts also counts attempts that fail; on failure signedIn keeps its value.
        ++signOuts;
        if (failSignOut)
            throw CloudError(QStringLiteral("Could not sign out of ") + name_ + QLatin1Char('.'));
        signedIn = false;
        co_return;
    }
    QCoro::Task<CloudSyncResult> run(Progress progress) override
    {
        note("run");
        ++runs;
        for (const QString &text : std::as_const(runProgress)) {
            if (progress)
                progress(text);
        }
        // The progress texts are all reported before the gate, so a test can see them while run is
        // still open.
        if (runGate)
            co_await *runGate;
        if (runFailure)
            runFailure();
        co_return runResult;
    }
    QCoro::Task<int> deleteCloudCopy(Progress progress) override
    {
        note("deleteCloudCopy");
        // The progress line comes before any failure; a successful delete always reports zero
        // records.
        ++deletions;
        if (progress)
            progress(QStringLiteral("Deleting records from ") + name_ + QStringLiteral("..."));
        if (failDelete)
            throw CloudError(QStringLiteral("Could not reach ") + name_ + QLatin1Char('.'));
        co_return 0;
    }

private:
    void note(const char *operation)
    {
        // Writes nothing when log is null.
        if (log)
            log->append(name_ + QLatin1Char('.') + QLatin1String(operation));
    }

    QString name_;
};

} // namespace peld::test
