#pragma once

// Doubles of the services the application root and start-up drive, each writing what it
// was asked into one shared log so tests can check the order across services.

#include "frame/startup/record_database.h"
#include "sync/erase_service.h"

#include "core/errors.h"

#include <QFuture>
#include <QPromise>
#include <QStringList>

#include <memory>

namespace peld::test {

inline QFuture<void> doneFuture() { return QtFuture::makeReadyFuture(); }

inline QFuture<void> failedFuture(const QString &message)
{
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(UserError(message)));
    promise.finish();
    return promise.future();
}

class FakeRecordDatabase final : public RecordDatabase {
public:
    FakeRecordDatabase(QStringList &log, QString name = QStringLiteral("db")) : log_(log), name_(std::move(name)) {}

    QFuture<void> probe() override
    {
        if (!probeFindsDamage)
            return step(QStringLiteral("probe"), failProbe);
        log_ << name_ + QStringLiteral(".probe");
        QPromise<void> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(DamagedRecords(QStringLiteral("probe failed"))));
        promise.finish();
        return promise.future();
    }
    QFuture<void> refreshAllInsuranceDue(const Clock &clock) override
    {
        clocks.append(&clock);
        return step(QStringLiteral("refresh"), failRefresh);
    }
    QFuture<void> normaliseVehicleTypes(const Clock &clock) override
    {
        clocks.append(&clock);
        return step(QStringLiteral("normalise"), failNormalise);
    }
    QFuture<void> replaceWithEmpty() override { return step(QStringLiteral("replaceWithEmpty"), failReplace); }
    QFuture<void> close() override { return step(QStringLiteral("close"), failClose); }

    int count(const QString &what) const { return int(log_.count(name_ + QLatin1Char('.') + what)); }

    bool failProbe = false, failRefresh = false, failNormalise = false, failClose = false, failReplace = false;
    // The probe fails as it does for a file that opens but is damaged.
    bool probeFindsDamage = false;
    // The clock each refresh and type rewrite was given, in order.
    QList<const Clock *> clocks;

private:
    QFuture<void> step(const QString &what, bool fail)
    {
        log_ << name_ + QLatin1Char('.') + what;
        return fail ? failedFuture(what + QStringLiteral(" failed")) : doneFuture();
    }

    QStringList &log_;
    QString name_;
};

class FakeEraseService final : public EraseService {
public:
    explicit FakeEraseService(QStringList &log) : log_(log) {}
    QCoro::Task<EraseOutcome> eraseEverything() override
    {
        log_ << QStringLiteral("erase.everything");
        if (fail)
            throw UserError(QStringLiteral("Could not empty the photo folder."));
        if (onErase)
            onErase();
        if (unfinished)
            throw EraseUnfinished(QStringLiteral("Could not delete the records: disk I/O error. "
                                                 "PELD finishes deleting all data the next time it starts."));
        co_return EraseOutcome{leftBehind};
    }

    bool fail = false;       // fails before touching anything
    bool unfinished = false; // fails after onErase, with the password gone
    std::function<void()> onErase;
    QStringList leftBehind; // what the erase reports it could not delete

private:
    QStringList &log_;
};

} // namespace peld::test
