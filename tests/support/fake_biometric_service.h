#pragma once

#include "platform/biometric_service.h"

#include <QPromise>
#include <QStringList>

#include <memory>

namespace peld::test {

// A user check whose outcome the test chooses. With `holdPrompt` an authenticate call
// stays open (like a prompt on screen) until `answer` is called.
class FakeBiometricService final : public BiometricService {
public:
    enum class Outcome { succeed, fail, cancel };

    bool isAvailable = true;
    Outcome outcome = Outcome::succeed;
    bool holdPrompt = false;
    QStringList reasons; // one per authenticate call

    QFuture<bool> available() override { return QtFuture::makeReadyFuture(isAvailable); }
    QFuture<bool> hasBiometrics() override { return QtFuture::makeReadyFuture(isAvailable); }
    QFuture<bool> authenticate(const QString &reason) override
    {
        reasons.append(reason);
        if (!holdPrompt)
            return QtFuture::makeReadyFuture(isAvailable && outcome == Outcome::succeed);
        pending_ = std::make_shared<QPromise<bool>>();
        pending_->start();
        return pending_->future();
    }

    // Ends an open prompt with `outcome`.
    void answer()
    {
        if (!pending_)
            return;
        pending_->addResult(isAvailable && outcome == Outcome::succeed);
        pending_->finish();
        pending_.reset();
    }
    bool promptOpen() const { return bool(pending_); }

private:
    std::shared_ptr<QPromise<bool>> pending_;
};

} // namespace peld::test
