#pragma once

#include "frame/startup/record_database.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace peld {

class Clock;

// Brings the application up in one fixed order, each step awaited before the next:
// remove what an earlier sample session left, take a safety copy when an upgrade is due,
// open and probe the live database (when an erase of everything that an earlier run began
// did not end, over a new empty file in place of the old one, whatever that held), finish
// that erase, and then either stop for the upgrade-failed screen or make every
// long-lived service once. The steps themselves are handed in, so the order and what each
// failure means live here and nowhere else. A step left empty is not part of this build
// and is passed over.
class StartupSequence {
public:
    // The steps that do not see the database.
    struct CommonSteps {
        // Whether an erase of everything began in an earlier run and did not end. Then no
        // safety copy is taken (the owner asked for every record to go), and the erase is
        // finished once the photo and document folders are known, before any other
        // service reads what it removes and before the lock asks for a password.
        std::function<bool()> eraseUnfinished;
        // Finishes that erase and gives the sentence that tells the owner. A failure stops
        // start-up, so that nothing the owner asked to delete is shown.
        std::function<QCoro::Task<QString>()> finishErase;
        // Never fails (a failure is only logged).
        std::function<QFuture<void>()> deleteSampleLeftovers;
        // The safety copy made, or nothing. Never fails (a failure gives nothing).
        std::function<QFuture<std::optional<QString>>()> backupBeforeUpgrade;
        // Before the database opens (unless an erase is being finished): why the records
        // are missing although this device was set up (a records file found empty while
        // a password is set), or nothing. A reason stops start-up for the upgrade-failed
        // screen, shown as a probe's error, with the file left as it was.
        std::function<QCoro::Task<std::optional<QString>>()> recordsMissing;
        // Records the database file's path when start-up does not know it yet.
        std::function<QCoro::Task<void>()> rememberDatabasePath;
        // From here on a failure of a step not marked "ignored" stops start-up.
        std::function<QCoro::Task<void>()> createPhotoService;
        std::function<QCoro::Task<void>()> createDocumentService;
        std::function<QCoro::Task<void>()> createNotificationService;
        std::function<QCoro::Task<void>()> createVehicleTypeService;
        std::function<QCoro::Task<void>()> createLocationTypeService;
        std::function<QCoro::Task<void>()> createVehicleMakeService;
        std::function<QCoro::Task<void>()> createLookupService;
        std::function<void()> loadPreferences;
        std::function<void()> initCloudServices;
    };

    // Every step, over a database of type `Database` (a RecordDatabase): the steps that
    // see it get it as it is.
    template <typename Database>
    struct Steps : CommonSteps {
        // The live database over its file; nothing is read yet.
        std::function<std::unique_ptr<Database>()> openDatabase;
        // Right after the insurance refresh, and after loading the settings.
        std::function<void(Database &)> createRepository;
        std::function<void(Database &)> createSyncService;
    };

    enum class Kind {
        ready,         // every step ran: show the application root over `database`
        upgradeFailed, // the probe failed: show the upgrade-failed screen
        failed,        // another step failed: say so and end the process
    };

    // What start-up came to, whatever the database.
    struct Result {
        Kind kind = Kind::failed;
        QString error;                        // the probe's error, or the failed step's
        std::optional<QString> backup;        // the safety copy of this start
        bool damaged = false;                 // the file failed its check, or was found empty
        std::optional<QString> eraseFinished; // when an unfinished erase was finished: what to tell the owner
    };

    template <typename Database>
    struct Outcome : Result {
        std::unique_ptr<Database> database; // unless the upgrade failed
    };

    // Runs the steps in their order; `clock` dates the insurance refresh and the type
    // rewrite.
    template <typename Database>
    static QCoro::Task<Outcome<Database>> run(Steps<Database> steps, const Clock &clock);

private:
    // The steps that see the database, over its common interface.
    struct DatabaseSteps {
        std::function<RecordDatabase *()> open;
        std::function<void()> createRepository;
        std::function<void()> createSyncService;
    };

    static QCoro::Task<Result> runSteps(CommonSteps &steps, DatabaseSteps database, const Clock &clock);
    // Before the database opens: what a sample session left goes, and the safety copy is
    // taken unless an erase is being finished.
    static QCoro::Task<void> prepare(CommonSteps &steps, bool erasing, Result &outcome);
    // Opens and probes the database (none in a build without one), first putting an empty
    // store in place of its file when an erase is being finished; how start-up stops, with
    // the reason in `outcome`, when it cannot.
    static QCoro::Task<std::optional<Kind>> openAndProbe(DatabaseSteps &opening, RecordDatabase *&database,
                                                         bool erasing, Result &outcome);
    // Every service in its order; a required step that fails throws.
    static QCoro::Task<void> makeServices(CommonSteps &steps, DatabaseSteps &opening, RecordDatabase *database,
                                          bool erasing, const Clock &clock, Result &outcome);
};

template <typename Database>
QCoro::Task<StartupSequence::Outcome<Database>> StartupSequence::run(Steps<Database> steps, const Clock &clock)
{
    static_assert(std::is_base_of_v<RecordDatabase, Database>);
    std::unique_ptr<Database> database;
    DatabaseSteps over;
    if (steps.openDatabase) {
        over.open = [&]() -> RecordDatabase * {
            database = steps.openDatabase();
            return database.get();
        };
    }
    if (steps.createRepository)
        over.createRepository = [&] { steps.createRepository(*database); };
    if (steps.createSyncService)
        over.createSyncService = [&] { steps.createSyncService(*database); };
    Outcome<Database> outcome;
    static_cast<Result &>(outcome) = co_await runSteps(steps, std::move(over), clock);
    if (outcome.kind != Kind::upgradeFailed)
        outcome.database = std::move(database);
    co_return outcome;
}

} // namespace peld
