#include "frame/startup/startup_sequence.h"

#include "core/errors.h"
#include "frame/startup/record_database.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLoggingCategory>

namespace peld {

Q_LOGGING_CATEGORY(lcStartup, "peld.startup")

namespace {

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QCoreApplication::translate("StartupSequence", "unknown error");
    }
}

// The failure of a step, if it failed.
struct Attempt {
    std::exception_ptr error;
    explicit operator bool() const { return bool(error); }
};

// Runs a step and gives its failure, if any.
template <typename Step>
QCoro::Task<Attempt> attempt(Step step)
{
    try {
        co_await step();
    } catch (...) {
        co_return Attempt{std::current_exception()};
    }
    co_return Attempt{};
}

// Runs a step whose failure start-up shrugs off.
template <typename Step>
QCoro::Task<void> ignoringFailure(const char *name, Step step)
{
    if (const Attempt failed = co_await attempt(std::move(step)))
        qCDebug(lcStartup).noquote() << name << "failed:" << describe(failed.error);
}

// A step that stops start-up when it fails: the failure gains the step's name.
class StepFailed : public std::runtime_error {
public:
    StepFailed(const QString &what) : std::runtime_error(what.toStdString()), text(what) {}
    QString text;
};

template <typename Step>
QCoro::Task<void> required(const QString &what, Step step)
{
    if (const Attempt failed = co_await attempt(std::move(step)))
        throw StepFailed(what + QStringLiteral(": ") + describe(failed.error));
}

QCoro::Task<void> done() { co_return; }

} // namespace

QCoro::Task<StartupSequence::Result> StartupSequence::runSteps(CommonSteps &steps, DatabaseSteps opening,
                                                              const Clock &clock)
{
    Result outcome;
    const bool erasing = steps.eraseUnfinished && steps.eraseUnfinished();
    co_await prepare(steps, erasing, outcome);
    // Before the open, which would make a new store in a file found empty.
    if (steps.recordsMissing && !erasing) {
        if (const std::optional<QString> missing = co_await steps.recordsMissing()) {
            outcome.error = *missing;
            outcome.damaged = true;
            outcome.kind = Kind::upgradeFailed;
            co_return outcome;
        }
    }
    RecordDatabase *database = nullptr;
    if (const std::optional<Kind> stopped = co_await openAndProbe(opening, database, erasing, outcome)) {
        outcome.kind = *stopped;
        co_return outcome;
    }

    try {
        co_await makeServices(steps, opening, database, erasing, clock, outcome);
    } catch (const StepFailed &failure) {
        outcome.kind = Kind::failed;
        outcome.error = failure.text;
        co_return outcome;
    }
    outcome.kind = Kind::ready;
    co_return outcome;
}

QCoro::Task<void> StartupSequence::prepare(CommonSteps &steps, bool erasing, Result &outcome)
{
    if (steps.deleteSampleLeftovers)
        co_await ignoringFailure("Removing old sample data", [&]() { return steps.deleteSampleLeftovers(); });
    if (steps.backupBeforeUpgrade && !erasing) {
        try {
            outcome.backup = co_await steps.backupBeforeUpgrade();
        } catch (...) {
            outcome.backup.reset();
        }
    }
}

QCoro::Task<std::optional<StartupSequence::Kind>>
StartupSequence::openAndProbe(DatabaseSteps &opening, RecordDatabase *&database, bool erasing, Result &outcome)
{
    try {
        database = opening.open ? opening.open() : nullptr;
    } catch (...) {
        outcome.error = describe(std::current_exception());
        co_return Kind::upgradeFailed;
    }
    if (!database)
        co_return std::nullopt;
    // The owner asked for every record to go: the file goes whole before anything reads it,
    // so that no damage in it can keep the erase from finishing.
    if (erasing) {
        if (const Attempt replaced = co_await attempt([database]() { return database->replaceWithEmpty(); })) {
            // Start-up stops as for any step of the erase that fails, and closes the database.
            outcome.error = QCoreApplication::translate("StartupSequence", "Could not finish deleting all data: %1")
                                .arg(describe(replaced.error));
            co_return Kind::failed;
        }
    }
    if (const Attempt probe = co_await attempt([database]() { return database->probe(); })) {
        co_await ignoringFailure("Closing the database", [database]() { return database->close(); });
        outcome.error = describe(probe.error);
        try {
            std::rethrow_exception(probe.error);
        } catch (const DamagedRecords &) {
            outcome.damaged = true;
        } catch (...) {
        }
        co_return Kind::upgradeFailed;
    }
    co_return std::nullopt;
}

QCoro::Task<void> StartupSequence::makeServices(CommonSteps &steps, DatabaseSteps &opening, RecordDatabase *database,
                                                bool erasing, const Clock &clock, Result &outcome)
{
    const QString couldNot = QCoreApplication::translate("StartupSequence", "Could not %1");
    auto task = [](const std::function<QCoro::Task<void>()> &step) {
        return [&step]() { return step ? step() : done(); };
    };
    if (steps.rememberDatabasePath)
        co_await ignoringFailure("Recording the database path", task(steps.rememberDatabasePath));
    if (database) {
        co_await ignoringFailure("Refreshing the insurance due dates",
                                 [database, &clock]() { return database->refreshAllInsuranceDue(clock); });
    }
    if (opening.createRepository && database) {
        co_await required(couldNot.arg(QStringLiteral("open the vehicle records")), [&]() -> QCoro::Task<void> {
            opening.createRepository();
            co_return;
        });
    }
    co_await required(couldNot.arg(QStringLiteral("prepare the photo folder")), task(steps.createPhotoService));
    co_await required(couldNot.arg(QStringLiteral("prepare the document folder")), task(steps.createDocumentService));
    if (erasing && steps.finishErase) {
        co_await required(couldNot.arg(QStringLiteral("finish deleting all data")), [&]() -> QCoro::Task<void> {
            outcome.eraseFinished = co_await steps.finishErase();
        });
    }
    co_await required(couldNot.arg(QStringLiteral("start the notifications")), task(steps.createNotificationService));
    co_await required(couldNot.arg(QStringLiteral("load the vehicle types")), task(steps.createVehicleTypeService));
    co_await required(couldNot.arg(QStringLiteral("load the location types")), task(steps.createLocationTypeService));
    co_await required(couldNot.arg(QStringLiteral("load the vehicle makes")), task(steps.createVehicleMakeService));
    if (database) {
        co_await ignoringFailure("Normalising the vehicle types",
                                 [database, &clock]() { return database->normaliseVehicleTypes(clock); });
    }
    co_await required(couldNot.arg(QStringLiteral("load the lookup credentials")), task(steps.createLookupService));
    co_await required(couldNot.arg(QStringLiteral("load the settings")), [&]() -> QCoro::Task<void> {
        if (steps.loadPreferences)
            steps.loadPreferences();
        co_return;
    });
    if (opening.createSyncService && database) {
        co_await required(couldNot.arg(QStringLiteral("prepare sync")), [&]() -> QCoro::Task<void> {
            opening.createSyncService();
            co_return;
        });
    }
    co_await required(couldNot.arg(QStringLiteral("prepare the cloud drives")), [&]() -> QCoro::Task<void> {
        if (steps.initCloudServices)
            steps.initCloudServices();
        co_return;
    });
}

} // namespace peld
