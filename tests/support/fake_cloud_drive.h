#pragma once

#include "core/errors.h"
#include "sync/cloud_auth.h"
#include "sync/cloud_sync_service.h"

namespace peld::test {

// One cloud drive whose sign-in a test decides: signed in or not, or failing to say.
class FakeCloudDrive final : public CloudSyncService, public CloudAuth {
public:
    explicit FakeCloudDrive(QString name, bool signedIn = false) : signedIn(signedIn), name_(std::move(name)) {}

    bool signedIn;
    bool failSignInQuestion = false;
    int signOuts = 0;
    int deletions = 0;

    QString displayName() const override { return name_; }
    CloudAuth &auth() override { return *this; }
    QCoro::Task<bool> isSignedIn() override
    {
        if (failSignInQuestion)
            throw CloudError(QStringLiteral("The secret store did not answer."));
        co_return signedIn;
    }
    QCoro::Task<void> signOut() override
    {
        ++signOuts;
        signedIn = false;
        co_return;
    }
    QCoro::Task<int> deleteCloudCopy(Progress progress) override
    {
        ++deletions;
        if (progress)
            progress(QStringLiteral("Deleting records from ") + name_ + QStringLiteral("..."));
        co_return 0;
    }

private:
    QString name_;
};

} // namespace peld::test
