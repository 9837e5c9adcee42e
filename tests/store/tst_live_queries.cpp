/*
 * Tests of AppDatabase's live queries. A watch owned by a QObject re-runs its query after writes
 * to the tables it reads, then emits updated with the new value, or failed with a message. init
 * gives each test function or row a fresh database in a temporary directory. Tests wait for the
 * first delivery with QTRY, write, then call settle so that any further delivery is already
 * counted. They cover which writes cause re-runs, coalescing, late writes, owner and close
 * lifetimes, and the row changes a delivery may carry.
 */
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

// A fixed instant used as creation time and as deletion stamp, so sample rows do not depend on the
// real clock.
const QDateTime kNow = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);

Garage garage(const QString &id, const QString &name) { return test::sampleGarage(id, name, kNow); }

// Names in delivered order, so comparisons check the watch's sorting as well as its content.
QStringList names(const std::vector<Garage> &garages)
{
    QStringList result;
    for (const Garage &g : garages)
        result << g.name;
    return result;
}

// What a delivery says about its changes.
enum class Told { rows, whole, either };
using Write = std::function<void(AppDatabase &)>;

// `before` with `changes` applied: the rows it names out, the new list's rows it names in.
QStringList applied(const QStringList &before, const RowChanges &changes, const QStringList &after)
{
    QStringList rows = before;
    // Walking removed from its end keeps each remaining index pointing into the old list, given
    // ascending indexes as the expected texts list them.
    for (auto it = changes.removed.rbegin(); it != changes.removed.rend(); ++it)
        rows.removeAt(*it);
    // Inserted and changed indexes are positions in the new list. For "0/5/" on A..F, removing 0
    // leaves B..F, and inserting after[5] gives B,C,D,E,F,Z.
    for (const int row : changes.inserted)
        rows.insert(row, after.at(row));
    for (const int row : changes.changed)
        rows[row] = after.at(row);
    return rows;
}

// Joins indexes with commas, and an empty list gives an empty string, which is how expected texts
// such as "//2" arise.
QString described(const std::vector<int> &rows)
{
    QStringList texts;
    for (const int row : rows)
        texts << QString::number(row);
    return texts.join(u',');
}

// Garages "A", "B", ... with ids g0, g1, ...
void addLettered(AppDatabase &db, int count)
{
    // Adding i to the character A names the rows A, B, C and so on; six rows give A to F with ids
    // g0 to g5.
    for (int i = 0; i < count; ++i)
        await(db.insert(db.garages(), garage(QStringLiteral("g%1").arg(i), QString(QChar(u'A' + i)))));
}

// The undeleted garages sorted by name, the query the row-change tests watch.
Query<Garage> shownGarages() { return Query<Garage>(isNull(&Garage::deletedAt)).orderBy(&Garage::name); }

} // namespace

Q_DECLARE_METATYPE(Told)
Q_DECLARE_METATYPE(Write)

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
    void aFewChangedRowsAreReadAloneAndDeliveredAsChanges_data();
    void aFewChangedRowsAreReadAloneAndDeliveredAsChanges();
    void changesCountOnlyOverTheResultDeliveredBefore();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;
};

void TestLiveQueries::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // Each test function and data row gets an empty database under a new temporary directory,
    // using the real system clock.
    db_ = std::make_unique<AppDatabase>(AppPaths::under(dir_->path()), SystemClock::instance());
}

void TestLiveQueries::cleanup()
{
    // The database is destroyed before its directory is removed.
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
    // The watch holds no value straight after creation; the first one arrives through updated.
    QVERIFY(!watch->hasValue());
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);
    // The name order is case-sensitive here: uppercase S sorts before lowercase b.
    QCOMPARE(names(watch->value()), QStringList({"Smiths", "b garage"}));

    await(db.insert(db.garages(), garage("g3", "Abbey")));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 2, test::kWaitMs);
    QCOMPARE(names(watch->value()), QStringList({"Abbey", "Smiths", "b garage"}));

    // An update of a row the query hides still re-runs it; the result is unchanged.
    await(db.update(db.garages(), GaragesCompanion().set(&Garage::deletedAt, kNow), equals(&Garage::id, QStringLiteral("g3"))));
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 3, test::kWaitMs);
    QCOMPARE(names(watch->value()), QStringList({"Smiths", "b garage"}));
    // A change to notes on a row the query hides still brings a fourth delivery with the same
    // list.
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

    // None of these count: an insert into vehicles touches another table, and an update that
    // matches no row returns 0. The two raw execute calls name no table, so they are not
    // announced.
    await(db.insert(db.vehicles(), test::sampleVehicle("v1", kNow)));
    QCOMPARE(await(db.update(db.garages(), GaragesCompanion().set(&Garage::name, QStringLiteral("x")),
                             equals(&Garage::id, QStringLiteral("none")))),
             0);
    await(db.execute(R"(UPDATE "garages" SET "name" = 'y')"));
    await(db.execute(R"(INSERT INTO "garages" ("id", "name", "created_at", "updated_at") VALUES ('g9', 'Unnamed', 0, 0))"));
    // Once settled, a count of 1 shows that none of those writes caused a re-run.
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

    // Three inserts in one transaction produce one tablesChanged and one re-run, after the
    // transaction ends.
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
        // g0 already exists, so this insert fails and the transaction, g7 included, is undone; the
        // failure reaches the caller as SQLite::Exception.
        s.insert(db.garages(), garage("g0", "Clash"));
    });
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, await(failed));
    // A third delivery still comes, but the list is the committed G0, G1, G2.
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
    // The inserts are started without waiting, so all five are issued before control returns to
    // the event loop.
    for (int i = 0; i < 5; ++i)
        last = db.insert(db.garages(), garage(QStringLiteral("g%1").arg(i), QStringLiteral("G%1").arg(i)));
    last.waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 2, test::kWaitMs);
    settle(db);
    // Exactly two deliveries: the first one and a single re-run that already sees all five rows.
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
    // A direct select confirms the watch ended on what is stored.
    QCOMPARE(await(db.select(db.garages())).size(), size_t(20));
}

void TestLiveQueries::destroyingTheOwnerStopsTheWatch()
{
    AppDatabase &db = *db_;
    auto owner = std::make_unique<QObject>();
    // QPointer turns null once the watch is destroyed with its owner.
    QPointer<WatchBase> watch = db.watch(owner.get(), db.garages());
    int runs = 0;
    // watchQuery runs any function on the session for the listed tables, and runs counts how often
    // it runs after the owner is gone.
    auto *counting = db.watchQuery<int>(owner.get(), {"garages"}, [&runs](Session &) { return ++runs; });
    QSignalSpy updated(counting, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);

    // A re-run is queued when the owner goes; its result must not be delivered anywhere.
    await(db.insert(db.garages(), garage("g1", "One")));
    // Destroying the owner deletes both watches with it.
    owner.reset();
    QVERIFY(watch.isNull());
    const int before = runs;
    await(db.insert(db.garages(), garage("g2", "Two")));
    settle(db);
    // At most the one run already queued before the owner went may still execute; later writes
    // start none.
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
    // The second run throws, so the insert of g1 produces failed carrying the exception's text
    // instead of updated.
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
    // The third run succeeds and counts both rows, so a failure does not end the watch.
    QCOMPARE(watch->value(), qsizetype(2));
}

void TestLiveQueries::closingEndsEveryWatch()
{
    AppDatabase &db = *db_;
    QObject owner;
    auto *watch = db.watch(&owner, db.garages());
    QSignalSpy updated(watch, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);
    // close ends the watch: isActive turns false and no further updated arrives.
    await(db.close());
    QVERIFY(!watch->isActive());
    test::settle();
    QCOMPARE(updated.size(), 1);
    // Destroying the database while the watch still exists under owner must leave the watch
    // inactive and usable.
    db_.reset();
    // The watch outlives its database harmlessly.
    QVERIFY(!watch->isActive());
}

void TestLiveQueries::aFewChangedRowsAreReadAloneAndDeliveredAsChanges_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<Told>("told");
    // The changes as "removed/inserted/changed" row numbers, for Told::rows.
    QTest::addColumn<QString>("changes");
    const auto id = [](int i) { return QStringLiteral("g%1").arg(i); };
    // set builds a write that updates one column of garage g<i> through the typed update path.
    const auto set = [id](int i, auto member, auto value) {
        return [=](AppDatabase &db) {
            await(db.update(db.garages(), GaragesCompanion().set(member, value), equals(&Garage::id, id(i))));
        };
    };
    // Cc sorts after C, so it lands at index 3 of the new list: nothing removed, one inserted,
    // nothing changed.
    QTest::newRow("one added") << Write([](AppDatabase &db) { await(db.insert(db.garages(), garage("new", "Cc"))); })
                               << Told::rows << "/3/";
    // Renaming C to Ca keeps it at index 2, so it is reported as changed rather than moved.
    QTest::newRow("one renamed where it stands") << Write(set(2, &Garage::name, QStringLiteral("Ca"))) << Told::rows
                                                 << "//2";
    // Renaming A to Z moves it from the front to the end: removed at 0, inserted at 5.
    QTest::newRow("one renamed to another place") << Write(set(0, &Garage::name, QStringLiteral("Z"))) << Told::rows
                                                  << "0/5/";
    // Setting deletedAt on E makes the query drop it, so it shows as removed at 4.
    QTest::newRow("one hidden by the query") << Write(set(4, &Garage::deletedAt, kNow)) << Told::rows << "4//";
    // A column the query neither filters nor sorts on still marks the row as changed.
    QTest::newRow("one's notes changed") << Write(set(3, &Garage::notes, QStringLiteral("n"))) << Told::rows << "//3";
    QTest::newRow("one deleted") << Write([id](AppDatabase &db) {
        // Deleting B's row removes index 1.
        await(db.deleteWhere(db.garages(), equals(&Garage::id, id(1))));
    }) << Told::rows << "1//";
    QTest::newRow("a statement of our own naming its table")
        << Write([](AppDatabase &db) {
               // F renamed Ea still sorts after E at index 5; naming the table lets the raw
               // statement arrive as a row change.
               await(db.execute(R"(UPDATE "garages" SET "name" = ? WHERE "id" = ?)", {QStringLiteral("Ea"), QStringLiteral("g5")},
                                {"garages"}));
           })
        << Told::rows << "//5";
    // A ends as Bb, which sorts after B, and the new row named 0 sorts first. The new list is 0,
    // B, Bb, C, D, E, F, so A is removed at 0 and rows are inserted at 0 and 2.
    QTest::newRow("a row changed twice and another added in one transaction")
        << Write([](AppDatabase &db) {
               await(db.transaction([&db](Session &s) {
                   s.update(db.garages(), GaragesCompanion().set(&Garage::name, QStringLiteral("Ba")), equals(&Garage::id, QStringLiteral("g0")));
                   s.update(db.garages(), GaragesCompanion().set(&Garage::name, QStringLiteral("Bb")), equals(&Garage::id, QStringLiteral("g0")));
                   s.insert(db.garages(), garage("new", "0"));
               }));
           })
        << Told::rows << "0/0,2/";
    // With 300 rows inserted, the delivery carries no changes, only the whole list.
    QTest::newRow("many added in one transaction")
        << Write([](AppDatabase &db) {
               await(db.transaction([&db](Session &s) {
                   for (int i = 0; i < 300; ++i)
                       s.insert(db.garages(), garage(QStringLiteral("many%1").arg(i), QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'))));
               }));
           })
        << Told::whole << QString();
    // Removing all six rows may come either way; only the whole list and, if given, the changes
    // leading to it are checked.
    QTest::newRow("every row deleted") << Write([](AppDatabase &db) { await(db.deleteWhere(db.garages())); })
                                       << Told::either << QString();
    // A schema step, with a row the engine reported beside it.
    QTest::newRow("the table made again") << Write([](AppDatabase &db) {
        await(db.run([&db](Session &s) {
            s.execute(R"(DELETE FROM "garages" WHERE "id" = 'g2')");
            // Recreating the table is a schema step, so a whole list is expected even though a row
            // delete was reported beside it.
            s.createTable(db.garages().info());
        }));
    }) << Told::whole << QString();
}

void TestLiveQueries::aFewChangedRowsAreReadAloneAndDeliveredAsChanges()
{
    QFETCH(Write, write);
    QFETCH(Told, told);
    QFETCH(QString, changes);
    AppDatabase &db = *db_;
    addLettered(db, 6);
    QObject owner;
    auto *watch = db.watch(&owner, db.garages(), shownGarages());
    QSignalSpy updated(watch, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);
    // The first result has nothing to differ from.
    QVERIFY(!watch->changes());
    const QStringList before = names(watch->value());
    QCOMPARE(before, QStringList({"A", "B", "C", "D", "E", "F"}));

    std::shared_ptr<const RowChanges> given;
    // The changes are copied while handling the delivery they describe.
    connect(watch, &WatchBase::updated, this, [&] {
        if (watch->changes())
            given = std::make_shared<RowChanges>(*watch->changes());
    });
    write(db);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 2, test::kWaitMs);
    settle(db);
    QCOMPARE(updated.size(), 2);

    // Whatever was read, the list is what a whole read gives, record for record.
    const std::vector<Garage> whole = await(db.select(db.garages(), shownGarages()));
    QCOMPARE(names(watch->value()), names(whole));
    // Whole records are compared, not just names, so rows read on their own must carry every
    // column a full read gives.
    QVERIFY(watch->value() == whole);
    if (told == Told::whole)
        QVERIFY(!given);
    if (told == Told::rows) {
        QVERIFY(given);
        QCOMPARE(described(given->removed) + u'/' + described(given->inserted) + u'/' + described(given->changed),
                 changes);
    }
    // Applying the given changes to the earlier names must rebuild the new list exactly.
    if (given)
        QCOMPARE(applied(before, *given, names(whole)), names(whole));
}

void TestLiveQueries::changesCountOnlyOverTheResultDeliveredBefore()
{
    AppDatabase &db = *db_;
    addLettered(db, 3);
    QObject owner;
    auto *watch = db.watch(&owner, db.garages(), shownGarages());
    QSignalSpy updated(watch, &WatchBase::updated);
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() >= 1, test::kWaitMs);

    // Writes land while the run caused by the one before is queued or running, so runs are
    // overtaken and dropped: a list that follows each delivery's changes (or takes the
    // whole list when none are given) is the delivered list every time.
    QStringList followed = names(watch->value());
    QStringList mismatches;
    int told = 0;
    connect(watch, &WatchBase::updated, this, [&] {
        const QStringList now = names(watch->value());
        // A delivery with changes is checked by applying them to the previous list; one without
        // changes is taken whole.
        if (const RowChanges *changes = watch->changes()) {
            ++told;
            followed = applied(followed, *changes, now);
        } else {
            followed = now;
        }
        if (followed != now)
            mismatches << followed.join(u',') + QStringLiteral(" for ") + now.join(u',');
        // followed is reset to what was delivered, so one mismatch does not spill into later
        // checks.
        followed = now;
    });
    // n from 1 to 11 gives 11 late inserts; with the three lettered rows and First, 15 rows is the
    // final count awaited below.
    connect(&db, &AppDatabase::tablesChanged, this, [&db, n = 0]() mutable {
        if (++n < 12)
            db.insert(db.garages(), garage(QStringLiteral("late%1").arg(n), QStringLiteral("Late %1").arg(n, 2, 10, QLatin1Char('0'))));
    });
    await(db.insert(db.garages(), garage("first", "First")));
    QTRY_COMPARE_WITH_TIMEOUT(watch->value().size(), size_t(15), test::kWaitMs);
    settle(db);
    QCOMPARE(mismatches, QStringList());
    // At least one delivery must have carried changes, or nothing about changes would have been
    // checked.
    QVERIFY(told >= 1);
    QCOMPARE(names(watch->value()), names(await(db.select(db.garages(), shownGarages()))));
}

QTEST_GUILESS_MAIN(TestLiveQueries)
#include "tst_live_queries.moc"
