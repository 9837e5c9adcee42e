#pragma once

#include "core/errors.h"
#include "sync/cloud_auth.h"
#include "sync/cloud_errors.h"
#include "sync/cloud_sync_service.h"
#include "sync/sync_busy.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>
#include <optional>

namespace peld::test {

// One cloud drive whose sign-in polling and sync runs wait until the test answers them,
// so a test can act on a screen while they are under way. The sign-in question and the
// account label answer at once unless `holdSignInQuestion` is set.
class HeldCloudDrive final : public CloudSyncService, public CloudAuth {
public:
    explicit HeldCloudDrive(QString name, bool signedIn = false) : signedIn(signedIn), name_(std::move(name)) {}

    bool signedIn;
    std::optional<QString> account;
    bool holdSignInQuestion = false;
    // beginSignIn fails with this when set.
    std::exception_ptr beginFailure;
    // What cannotSignIn answers: a sentence as for a copy built without the drive's client id.
    std::optional<QString> cannotSignInAnswer;
    DeviceCode code{QStringLiteral("secret-device-code"), QStringLiteral("WDJB-MJHT"),
                    QStringLiteral("https://login.example.com/device"), {}, 5};
    int signOuts = 0;

    QString name() const override { return name_; }
    CloudAuth &auth() override { return *this; }

    QCoro::Task<bool> isSignedIn() override
    {
        if (holdSignInQuestion) {
            question_ = std::make_shared<QPromise<void>>();
            question_->start();
            co_await question_->future();
        }
        co_return signedIn;
    }
    void answerSignInQuestion()
    {
        if (auto question = std::exchange(question_, nullptr))
            question->finish();
    }

    std::optional<QString> cannotSignIn() const override { return cannotSignInAnswer; }

    QCoro::Task<DeviceCode> beginSignIn() override
    {
        if (beginFailure)
            std::rethrow_exception(beginFailure);
        const DeviceCode given = code;
        co_return given;
    }

    // Waits for the test: answerPoll(), bringTokens() or failPoll().
    QCoro::Task<void> completeSignIn(DeviceCode, CancelTest cancelled) override
    {
        cancelTest_ = std::move(cancelled);
        poll_ = std::make_shared<QPromise<void>>();
        poll_->start();
        co_await poll_->future();
    }
    bool isPolling() const { return poll_ != nullptr; }
    // What the sign-in's cancel test says now.
    bool cancelTestSays() const { return cancelTest_ && cancelTest_(); }
    // The next poll cycle: it notices a cancellation first, as the real sign-in does, and
    // otherwise finds the owner's approval.
    void answerPoll()
    {
        if (cancelTestSays())
            failPoll(std::make_exception_ptr(CloudAuthError(QStringLiteral("Sign-in cancelled."), false)));
        else
            bringTokens();
    }
    // A poll that was already on its way brings the tokens, cancelled or not.
    void bringTokens()
    {
        signedIn = true;
        if (auto poll = std::exchange(poll_, nullptr))
            poll->finish();
    }
    void failPoll(std::exception_ptr error)
    {
        if (auto poll = std::exchange(poll_, nullptr)) {
            poll->setException(error);
            poll->finish();
        }
    }

    QCoro::Task<std::optional<QString>> accountName() override
    {
        const std::optional<QString> label = account;
        co_return label;
    }

    QCoro::Task<void> signOut() override
    {
        ++signOuts;
        signedIn = false;
        account.reset();
        co_return;
    }

    // Refuses while a run is under way, like the real drives; otherwise waits for
    // finishRun() or failRun().
    QCoro::Task<CloudSyncResult> run(Progress progress) override
    {
        if (run_)
            throw CloudError(SyncBusy::refusalText());
        progress_ = std::move(progress);
        run_ = std::make_shared<QPromise<CloudSyncResult>>();
        run_->start();
        const auto running = run_;
        co_return co_await running->future();
    }
    bool isRunning() const { return run_ != nullptr; }
    void report(const QString &text)
    {
        if (progress_)
            progress_(text);
    }
    void finishRun(const CloudSyncResult &result)
    {
        if (auto running = std::exchange(run_, nullptr)) {
            running->addResult(result);
            running->finish();
        }
    }
    void failRun(std::exception_ptr error)
    {
        if (auto running = std::exchange(run_, nullptr)) {
            running->setException(error);
            running->finish();
        }
    }

    QCoro::Task<int> deleteCloudCopy(Progress) override { co_return 0; }

private:
    QString name_;
    std::shared_ptr<QPromise<void>> question_;
    CancelTest cancelTest_;
    std::shared_ptr<QPromise<void>> poll_;
    Progress progress_;
    std::shared_ptr<QPromise<CloudSyncResult>> run_;
};

} // namespace peld::test
