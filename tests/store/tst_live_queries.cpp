#include "store/app_database.h"
#include "support/await.h"
#include "support/sample_records.h"
#include "support/settle.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using peld::test::await;
using peld::test::settle;

namespace {

const QDateTime kNow = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);

Garage garage(const QString &id, const QString &name) { return test::sampleGarage(id, name, kNow); }

QStringList names(const std::vector<Garage> &garages)
{
    QStringList result;
    for (const Garage &g : garages)
        result << g.name;
    return result;
}

} // namespace

class TestLiveQueries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void deliversTheOrderedResultAndAgainAfterAWrite();
    void onlyWritesThatChangeATableItReadsCount();
    void transactionAnnouncesOnceWhenItEnds();
    void burstsAreCoalescedAndTheLastResultArrives();
    void lateWriteAfterARerunStartedTriggersAnother();
    void destroyingTheOwnerStopsTheWatch();
    void failureIsDeliveredAndTheWatchGoesOn();
    void closingEndsEveryWatch();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;
};

void TestLiveQueries::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    db_ = std::make_unique<AppDatabase>(AppPaths::under(dir_->path()), SystemClock::instance());
}

void TestLiveQueries::cleanup()
{
    db_.reset();
    dir_.reset();
}

void TestLiveQueries::deliversTheOrderedResultAndAgainAfterAWrite()
{
    AppDatabase &db = *db_;
    await(db.insert(db.garages(), garage("g1", "b garage")));
    await(db.insert(db.garages(), garage("g2", "Smiths")));
    QObject owner;
    auto *watch = db.watch(&owner, db.garages(), Query<Garage>(isNull(&Garage::deletedAt)).orderBy(&Garage::name));
    QSignalSpy updated(watch, &WatchBase::updated);
    QVERIFY(!watch->hasValue());
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);
    QCOMPARE(names(watch->value()), QStringList({"Smiths", "b garage"}));

    await(db.insert(db.garages(), garage("g3", "Abbey")));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 2, test::kWaitMs);
    QCOMPARE(names(watch->value()), QStringList({"Abbey", "Smiths", "b garage"}));

    // An update of a row the query hides still re-runs it; the result is unchanged.
    await(db.update(db.garages(), GaragesCompanion().set(&Garage::deletedAt, kNow), equals(&Garage::id, QStringLiteral("g3"))));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 3, test::kWaitMs);
    QCOMPARE(names(watch->value()), QStringList({"Smiths", "b garage"}));
    await(db.update(db.garages(), GaragesCompanion().set(&Garage::notes, QStringLiteral("x")), equals(&Garage::id, QStringLiteral("g3"))));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 4, test::kWaitMs);
    QCOMPARE(names(watch->value()), QStringList({"Smiths", "b garage"}));
}

void TestLiveQueries::onlyWritesThatChangeATableItReadsCount()
{
    AppDatabase &db = *db_;
    QObject owner;
    auto *watch = db.watch(&owner, db.garages());
    QSignalSpy updated(watch, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);

    await(db.insert(db.vehicles(), test::sampleVehicle("v1", kNow)));
    QCOMPARE(await(db.update(db.garages(), GaragesCompanion().set(&Garage::name, QStringLiteral("x")),
                             equals(&Garage::id, QStringLiteral("none")))),
             0);
    await(db.execute(R"(UPDATE "garages" SET "name" = 'y')"));
    await(db.execute(R"(INSERT INTO "garages" ("id", "name", "created_at", "updated_at") VALUES ('g9', 'Unnamed', 0, 0))"));
    settle(db);
    QCOMPARE(updated.size(), 1);

    // A statement that names the table it writes is announced.
    await(db.execute(R"(UPDATE "garages" SET "name" = ?)", {QStringLiteral("z")}, {"garages"}));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 2, test::kWaitMs);
    QCOMPARE(names(watch->value()), QStringList({"z"}));
}

void TestLiveQueries::transactionAnnouncesOnceWhenItEnds()
{
    AppDatabase &db = *db_;
    QObject owner;
    auto *watch = db.watch(&owner, db.garages(), Query<Garage>().orderBy(&Garage::id));
    QSignalSpy updated(watch, &WatchBase::updated);
    QSignalSpy changed(&db, &AppDatabase::tablesChanged);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);

    await(db.transaction([&db](Session &s) {
        for (int i = 0; i < 3; ++i)
            s.insert(db.garages(), garage(QStringLiteral("g%1").arg(i), QStringLiteral("G%1").arg(i)));
    }));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 2, test::kWaitMs);
    settle(db);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(updated.size(), 2);
    QCOMPARE(watch->value().size(), size_t(3));

    // A transaction that fails is announced when it ends too: the result is unchanged.
    auto failed = db.transaction([&db](Session &s) {
        s.insert(db.garages(), garage("g7", "Seven"));
        s.insert(db.garages(), garage("g0", "Clash"));
    });
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, await(failed));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 3, test::kWaitMs);
    settle(db);
    QCOMPARE(updated.size(), 3);
    QCOMPARE(names(watch->value()), QStringList({"G0", "G1", "G2"}));
}

void TestLiveQueries::burstsAreCoalescedAndTheLastResultArrives()
{
    AppDatabase &db = *db_;
    QObject owner;
    auto *watch = db.watch(&owner, db.garages());
    QSignalSpy updated(watch, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);

    // Five writes, all done before the event loop turns: one re-run.
    QFuture<void> last;
    for (int i = 0; i < 5; ++i)
        last = db.insert(db.garages(), garage(QStringLiteral("g%1").arg(i), QStringLiteral("G%1").arg(i)));
    last.waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 2, test::kWaitMs);
    settle(db);
    QCOMPARE(updated.size(), 2);
    QCOMPARE(watch->value().size(), size_t(5));
}

void TestLiveQueries::lateWriteAfterARerunStartedTriggersAnother()
{
    AppDatabase &db = *db_;
    QObject owner;
    auto *watch = db.watch(&owner, db.garages());
    QSignalSpy updated(watch, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);

    // Each write lands while the re-run caused by the one before is queued or running.
    connect(&db, &AppDatabase::tablesChanged, this, [&db, n = 0]() mutable {
        if (++n < 20)
            db.insert(db.garages(), garage(QStringLiteral("late%1").arg(n), QStringLiteral("Late")));
    });
    await(db.insert(db.garages(), garage("first", "First")));
    QTRY_COMPARE_WITH_TIMEOUT(watch->value().size(), size_t(20), test::kWaitMs);
    settle(db);
    QCOMPARE(watch->value().size(), size_t(20));
    QCOMPARE(await(db.select(db.garages())).size(), size_t(20));
}

void TestLiveQueries::destroyingTheOwnerStopsTheWatch()
{
    AppDatabase &db = *db_;
    auto owner = std::make_unique<QObject>();
    QPointer<WatchBase> watch = db.watch(owner.get(), db.garages());
    int runs = 0;
    auto *counting = db.watchQuery<int>(owner.get(), {"garages"}, [&runs](Session &) { return ++runs; });
    QSignalSpy updated(counting, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);

    // A re-run is queued when the owner goes; its result must not be delivered anywhere.
    await(db.insert(db.garages(), garage("g1", "One")));
    owner.reset();
    QVERIFY(watch.isNull());
    const int before = runs;
    await(db.insert(db.garages(), garage("g2", "Two")));
    settle(db);
    QVERIFY(runs <= before + 1);
    await(db.insert(db.garages(), garage("g3", "Three")));
    settle(db);
    QVERIFY(runs <= before + 1);
}

void TestLiveQueries::failureIsDeliveredAndTheWatchGoesOn()
{
    AppDatabase &db = *db_;
    QObject owner;
    int run = 0;
    auto *watch = db.watchQuery<qsizetype>(&owner, {"garages"}, [&db, &run](Session &s) -> qsizetype {
        if (++run == 2)
            throw std::runtime_error("disk on fire");
        return qsizetype(s.select(db.garages()).size());
    });
    QSignalSpy updated(watch, &WatchBase::updated);
    QSignalSpy failed(watch, &WatchBase::failed);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);
    await(db.insert(db.garages(), garage("g1", "One")));
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 1, test::kWaitMs);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("disk on fire"));
    await(db.insert(db.garages(), garage("g2", "Two")));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 2, test::kWaitMs);
    QCOMPARE(watch->value(), qsizetype(2));
}

void TestLiveQueries::closingEndsEveryWatch()
{
    AppDatabase &db = *db_;
    QObject owner;
    auto *watch = db.watch(&owner, db.garages());
    QSignalSpy updated(watch, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);
    await(db.close());
    QVERIFY(!watch->isActive());
    test::settle();
    QCOMPARE(updated.size(), 1);
    db_.reset();
    // The watch outlives its database harmlessly.
    QVERIFY(!watch->isActive());
}

QTEST_GUILESS_MAIN(TestLiveQueries)
#include "tst_live_queries.moc"
