#include "store/app_database.h"
#include "store/schema_tables.h"
#include "store/store_errors.h"
#include "support/await.h"
#include "support/sample_records.h"
#include "support/settle.h"
#include "support/table_rows.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

using namespace peld;
using peld::test::await;
using peld::test::failureOf;

namespace {

// Whole seconds on purpose: the store keeps instants to the second, so sample records built from
// this compare equal after a round trip.
const QDateTime kNow = QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15), Qt::UTC);

// Sample records stamped with kNow, so records made with equal ids compare equal.
Vehicle vehicle(const QString &id) { return test::sampleVehicle(id, kNow); }

// Same as vehicle(), with the record's own date given apart from the kNow stamps.
FuelRecord fuel(const QString &id, const QDateTime &date) { return test::sampleFuelRecord(id, date, kNow); }

// A direct connection to the file, beside the database's own, to see what is stored.
struct RawFile {
    // Without OPEN_CREATE the file must exist already; the schema tests add OPEN_CREATE to make it
    // before the database does.
    explicit RawFile(const QString &path, int flags = SQLite::OPEN_READWRITE) : db(path.toStdString(), flags) {}
    // The schema version the store reads and writes; 15 is current in these tests.
    int userVersion() { return db.execAndGet("PRAGMA user_version").getInt(); }
    // Both read the first column of the first row of the query's result.
    QString text(const char *sql) { return QString::fromStdString(db.execAndGet(sql).getString()); }
    qint64 integer(const char *sql) { return db.execAndGet(sql).getInt64(); }
    SQLite::Database db;
};

// The exact CREATE TABLE text the engine keeps in sqlite_master, in creation order. It is compared
// string by string, so any change to a column's name, type, nullability, default or CHECK must be
// made here too.
QStringList expectedSchema()
{
    return {
        R"(CREATE TABLE "vehicles" ("id" TEXT NOT NULL, "vehicle_type" TEXT NOT NULL, "make" TEXT NOT NULL, )"
        R"("model" TEXT NOT NULL, "variant" TEXT NULL, "engine_type" TEXT NOT NULL, "engine_capacity_cc" INTEGER NULL, )"
        R"("gearbox" TEXT NOT NULL, "drive" TEXT NOT NULL, "doors" INTEGER NULL, "year_manufactured" INTEGER NOT NULL, )"
        R"("registration" TEXT NOT NULL, "vin" TEXT NULL, "colour" TEXT NOT NULL, "sold_date" INTEGER NULL, )"
        R"("sorn_date" INTEGER NULL, "purchase_price_pence" INTEGER NULL, "sale_price_pence" INTEGER NULL, )"
        R"("purchase_date" INTEGER NULL, "owned" INTEGER NOT NULL DEFAULT 1 CHECK ("owned" IN (0, 1)), )"
        R"("mot_due" INTEGER NULL, "tax_due" INTEGER NULL, "insurance_due" INTEGER NULL, "service_due" INTEGER NULL, )"
        R"("service_due_mileage" INTEGER NULL, "tyre_size_front" TEXT NULL, "tyre_size_rear" TEXT NULL, )"
        R"("tyre_pressure_front" REAL NULL, "tyre_pressure_front_unit" TEXT NULL, "tyre_pressure_rear" REAL NULL, )"
        R"("tyre_pressure_rear_unit" TEXT NULL, "location_id" TEXT NULL, "created_at" INTEGER NOT NULL, )"
        R"("updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id")))",

        R"(CREATE TABLE "service_records" ("id" TEXT NOT NULL, "vehicle_id" TEXT NOT NULL REFERENCES vehicles (id), )"
        R"("date" INTEGER NOT NULL, "mileage" INTEGER NULL, "cost_pence" INTEGER NULL, "garage" TEXT NULL, )"
        R"("garage_id" TEXT NULL, "notes" TEXT NULL, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, )"
        R"("deleted_at" INTEGER NULL, PRIMARY KEY ("id")))",

        R"(CREATE TABLE "vehicle_photos" ("id" TEXT NOT NULL, "vehicle_id" TEXT NOT NULL REFERENCES vehicles (id), )"
        R"("file_name" TEXT NOT NULL, "is_main" INTEGER NOT NULL DEFAULT 0 CHECK ("is_main" IN (0, 1)), )"
        R"("created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id")))",

        R"(CREATE TABLE "fuel_records" ("id" TEXT NOT NULL, "vehicle_id" TEXT NOT NULL REFERENCES vehicles (id), )"
        R"("date" INTEGER NOT NULL, "kind" TEXT NOT NULL, "mileage" INTEGER NULL, "quantity" REAL NOT NULL, )"
        R"("cost_pence" INTEGER NULL, "is_full" INTEGER NOT NULL DEFAULT 1 CHECK ("is_full" IN (0, 1)), )"
        R"("place" TEXT NULL, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, )"
        R"(PRIMARY KEY ("id")))",

        R"(CREATE TABLE "vehicle_documents" ("id" TEXT NOT NULL, "vehicle_id" TEXT NOT NULL REFERENCES vehicles (id), )"
        R"("file_name" TEXT NOT NULL, "original_name" TEXT NOT NULL, "title" TEXT NOT NULL, "category" TEXT NOT NULL, )"
        R"("size_bytes" INTEGER NULL, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, )"
        R"("deleted_at" INTEGER NULL, PRIMARY KEY ("id")))",

        R"(CREATE TABLE "breakdown_covers" ("id" TEXT NOT NULL, "provider" TEXT NOT NULL, )"
        R"("membership_number" TEXT NOT NULL, "service_types" TEXT NOT NULL, "renewal_date" INTEGER NOT NULL, )"
        R"("emergency_phone" TEXT NOT NULL, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, )"
        R"("deleted_at" INTEGER NULL, PRIMARY KEY ("id")))",

        R"(CREATE TABLE "garages" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "phone" TEXT NULL, "email" TEXT NULL, )"
        R"("address" TEXT NULL, "website" TEXT NULL, "notes" TEXT NULL, "created_at" INTEGER NOT NULL, )"
        R"("updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id")))",

        R"(CREATE TABLE "storage_locations" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "location_type" TEXT NOT NULL, )"
        R"("postcode" TEXT NULL, "road_name" TEXT NULL, "notes" TEXT NULL, "created_at" INTEGER NOT NULL, )"
        R"("updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id")))",

        R"(CREATE TABLE "insurance_policy_records" ("id" TEXT NOT NULL, )"
        R"("vehicle_id" TEXT NOT NULL REFERENCES vehicles (id), "company" TEXT NOT NULL, "policy_number" TEXT NOT NULL, )"
        R"("policy_type" TEXT NOT NULL, "start_date" INTEGER NOT NULL, "end_date" INTEGER NOT NULL, )"
        R"("claims_phone" TEXT NULL, "claims_email" TEXT NULL, "claims_website" TEXT NULL, )"
        R"("annual_cost_pence" INTEGER NULL, "notes" TEXT NULL, "created_at" INTEGER NOT NULL, )"
        R"("updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id")))",
    };
}

// The names the engine may give the records file and what it makes beside it.
const char *const kRecordsFileNames[] = {"tessaly.sqlite", "tessaly.sqlite-journal", "tessaly.sqlite-wal",
                                         "tessaly.sqlite-shm"};

// A second process, run as the user "nobody": opens each of the records files in `folder`
// the moment it can, until a line comes on its standard input; then says "saw <name>" for
// each that was there and "read <name> <bytes>" for each it opened and what it read from
// it. Ends with 2 when it cannot become that user.
int watchAsAnotherUser(const char *folder)
{
    // Groups go first and the user id last. Once setuid gives up root, the process can no longer
    // drop groups or change its group id, and keeping root's groups would let it read what they
    // may read.
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
        return 2;
    // One slot per name: the path, the descriptor held open (-1 until an open succeeds) and
    // whether the file was ever there.
    constexpr int count = int(std::size(kRecordsFileNames));
    std::string paths[count];
    int held[count];
    bool seen[count] = {};
    for (int i = 0; i < count; ++i) {
        paths[i] = std::string(folder) + '/' + kRecordsFileNames[i];
        held[i] = -1;
    }
    // Handshake: the test reads this line before it creates or erases anything, so the watcher is
    // already looking. The flush is needed because standard output is a pipe and would otherwise
    // hold the line.
    std::puts("watching");
    std::fflush(stdout);
    pollfd input{0, POLLIN, 0};
    // A zero timeout makes poll return 0 at once while nothing waits on standard input. The loop
    // therefore spins, retrying every open, until the test writes its line.
    while (::poll(&input, 1, 0) == 0) {
        for (int i = 0; i < count; ++i) {
            // Each file is opened at most once and then kept open, so whatever is later written to
            // that same file would be readable through the descriptor at the end.
            if (held[i] < 0)
                held[i] = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info {};
            // Existence is noted apart from the open: "saw" without "read" means the file was
            // there but could not be opened.
            seen[i] = seen[i] || ::stat(paths[i].c_str(), &info) == 0;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (seen[i])
            std::printf("saw %s\n", kRecordsFileNames[i]);
        if (held[i] < 0)
            continue;
        char buffer[4096];
        long total = 0;
        // Reads from successive offsets until the end or an error; only the byte count is
        // reported.
        for (ssize_t got; (got = ::pread(held[i], buffer, sizeof buffer, total)) > 0;)
            total += got;
        std::printf("read %s %ld\n", kRecordsFileNames[i], total);
    }
    return 0;
}

} // namespace

// Qt Test runs these in declaration order. firstOpenSetsTheTemporaryFolderOnce must stay first,
// because the engine's temporary folder is set once per process.
class TestAppDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstOpenSetsTheTemporaryFolderOnce();
    void newFileGetsTheNineTablesAndVersion15();
    void openReturnsAtOnceAndOpensOnFirstStatement();
    void schemaStepRunsForTheStoredVersion_data();
    void schemaStepRunsForTheStoredVersion();
    void failedSchemaStepKeepsTheStoredVersion();
    void failedOpenReachesTheFirstStatement();
    void aNewFileIsTheOwnersAlone();
    void aRecordsFileOpenToOthersIsTheOwnersAloneOnceOpened();
    void anotherUserWatchingFromTheStartReadsNothing_data();
    void anotherUserWatchingFromTheStartReadsNothing();
    void aFileThatCannotBeWrittenIsRefusedWithItsPath();
    void aFileThatCannotBeReadIsRefusedWithItsPath_data();
    void aFileThatCannotBeReadIsRefusedWithItsPath();
    void instantsAreStoredAsTruncatedSeconds();
    void flagsReadAnythingButZeroAsTrue();
    void insertTakesDefaultsAndChecksIntegrity();
    void insertOrUpdateSetsOnlyTheColumnMap();
    void updateWithACompanion();
    void statementsRunInIssueOrder();
    void rawSqlBindsEveryValue();
    void failedTransactionLeavesNothing();
    void batchWritesSeveralTables();
    void liveAndSampleAreSeparate();
    void closeEndsTheDatabase();

private:
    // Made fresh by init before each test and removed by cleanup after it, so no test sees
    // another's files.
    std::unique_ptr<QTemporaryDir> dir_;
    // Folder layout under the temporary folder; livePath is the records file inside its documents
    // folder.
    AppPaths paths() const { return AppPaths::under(dir_->path()); }
    QString livePath() const { return AppDatabase::liveFilePath(paths()); }
};

void TestAppDatabase::init() { dir_ = std::make_unique<QTemporaryDir>(); }
void TestAppDatabase::cleanup() { dir_.reset(); }

// Opening a sample database leaves the engine's process-wide temporary folder unset. The first
// live database sets it to its own temp folder, made on disk, and it stays set after that database
// is gone. A second live database elsewhere does not change it.
void TestAppDatabase::firstOpenSetsTheTemporaryFolderOnce()
{
    // This runs first: no connection has been made in this process yet.
    QVERIFY(sqlite3_temp_directory == nullptr);
    auto sample = AppDatabase::sampleAt(QDir(dir_->path()).filePath("sample.sqlite"), SystemClock::instance());
    await(sample->rawSelect("SELECT 1"));
    QVERIFY(sqlite3_temp_directory == nullptr);

    {
        AppDatabase db(paths(), SystemClock::instance());
        await(db.rawSelect("SELECT 1"));
    }
    QVERIFY(sqlite3_temp_directory != nullptr);
    const QString first = QString::fromUtf8(sqlite3_temp_directory);
    // The engine is given the folder in native separators.
    QCOMPARE(first, QDir::toNativeSeparators(paths().temp()));
    QVERIFY(QFileInfo(first).isDir());

    QTemporaryDir other;
    AppDatabase second(AppPaths::under(other.path()), SystemClock::instance());
    await(second.rawSelect("SELECT 1"));
    QCOMPARE(QString::fromUtf8(sqlite3_temp_directory), first);
}

// A new file gets user_version 15 and one table per schema entity. Reading sqlite_master by rowid
// shows the tables were created in the order allSchemaEntities gives.
void TestAppDatabase::newFileGetsTheNineTablesAndVersion15()
{
    QVERIFY(!QFile::exists(livePath()));
    AppDatabase db(paths(), SystemClock::instance());
    QCOMPARE(db.filePath(), QDir(paths().documents()).filePath("tessaly.sqlite"));
    const QList<SqlRow> rows = await(db.rawSelect("SELECT 1"));
    QCOMPARE(rows.size(), 1);
    // Integers come back as qint64 inside each row's variant.
    QCOMPARE(std::get<qint64>(rows.front().at(0)), qint64(1));

    RawFile raw(livePath(), SQLite::OPEN_READONLY);
    QCOMPARE(raw.userVersion(), 15);
    SQLite::Statement tables(raw.db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
    QStringList names;
    QStringList sql;
    while (tables.executeStep()) {
        names << QString::fromStdString(tables.getColumn(0).getString());
        sql << QString::fromStdString(tables.getColumn(1).getString());
    }
    QStringList entities;
    for (const TableBase *t : db.allSchemaEntities())
        entities << t->entityName();
    QCOMPARE(names, entities);
    const QStringList expected = expectedSchema();
    QCOMPARE(sql.size(), expected.size());
    for (int i = 0; i < sql.size(); ++i)
        QCOMPARE(sql[i], expected[i]);
    // Only the engine's own index of each primary key.
    QCOMPARE(raw.integer("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex_%'"),
             qint64(0));
}

// The constructor touches nothing on disk, not even the documents folder; the first statement
// makes both the folder and the file.
void TestAppDatabase::openReturnsAtOnceAndOpensOnFirstStatement()
{
    AppDatabase db(paths(), SystemClock::instance());
    QVERIFY(!QFile::exists(livePath()));
    QVERIFY(!QFileInfo::exists(paths().documents()));
    await(db.select(db.garages()));
    QVERIFY(QFile::exists(livePath()));
}

// Maps each stored version to the step expected. Version 0 runs create, an older version runs one
// upgrade from it to 15, and the current version runs neither.
void TestAppDatabase::schemaStepRunsForTheStoredVersion_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("step");
    QTest::newRow("no schema") << 0 << "create";
    QTest::newRow("older") << 9 << "upgrade 9 to 15";
    QTest::newRow("current") << 15 << "";
}

void TestAppDatabase::schemaStepRunsForTheStoredVersion()
{
    QFETCH(int, stored);
    QFETCH(QString, step);
    // The file is made and given its version before the database ever sees it.
    QDir().mkpath(paths().documents());
    {
        RawFile raw(livePath(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.db.exec("PRAGMA user_version = " + std::to_string(stored));
    }
    QStringList steps;
    // These steps only record that they were called. No tables are made, which is enough here
    // because only SELECTs of constants run.
    SchemaMigration migration{[&](Session &) { steps << "create"; },
                              [&](Session &, int from, int to) { steps << QStringLiteral("upgrade %1 to %2").arg(from).arg(to); }};
    AppDatabase db(paths(), migration);
    await(db.rawSelect("SELECT 1"));
    // A second statement on the same open must not run the step again.
    await(db.rawSelect("SELECT 2"));
    QCOMPARE(steps, step.isEmpty() ? QStringList() : QStringList{step});
    // The version becomes 15 even though the steps did nothing, so the store writes it itself
    // after the step.
    QCOMPARE(RawFile(livePath()).userVersion(), 15);
}

// The upgrade creates a table, inserts a row and then fails. The version stays 4 and neither write
// remains, so the step and the version change are kept together or not at all. The failure then
// answers every later statement too.
void TestAppDatabase::failedSchemaStepKeepsTheStoredVersion()
{
    QDir().mkpath(paths().documents());
    {
        RawFile raw(livePath(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.db.exec(R"(CREATE TABLE "vehicles" ("id" TEXT NOT NULL, PRIMARY KEY ("id")))");
        raw.db.exec("PRAGMA user_version = 4");
    }
    // Standard steps with only the upgrade replaced; create is never reached because the file
    // already has a version.
    SchemaMigration migration = SchemaMigration::standard(SystemClock::instance());
    migration.onUpgrade = [](Session &s, int, int) {
        s.createTable(*tableNamed(u"garages"));
        s.execute(R"(INSERT INTO "vehicles" ("id") VALUES ('v1'))");
        // Fails in the engine: the column exists already.
        s.execute(R"(ALTER TABLE "vehicles" ADD COLUMN "id" TEXT;)");
    };
    AppDatabase db(paths(), migration);
    const QString failure = failureOf(db.rawSelect("SELECT 1"));
    QVERIFY2(failure.contains("duplicate column name: id"), qPrintable(failure));
    // The database stays unusable.
    QVERIFY(failureOf(db.select(db.vehicles())).contains("duplicate column name"));
    await(db.close());
    RawFile raw(livePath());
    QCOMPARE(raw.userVersion(), 4);
    // Nothing of the failed step stays; the next open runs it again.
    QCOMPARE(raw.integer("SELECT count(*) FROM sqlite_master WHERE name = 'garages'"), qint64(0));
    QCOMPARE(raw.integer(R"(SELECT count(*) FROM "vehicles")"), qint64(0));
}

// The failure from opening is not thrown by the constructor; it is handed to the first statement,
// carrying the engine's message.
void TestAppDatabase::failedOpenReachesTheFirstStatement()
{
    // The documents "folder" is a file: the folder cannot be made, nor the file opened.
    QFile blocker(paths().documents());
    QDir().mkpath(dir_->path());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDatabase db(paths(), SystemClock::instance());
    const QString failure = failureOf(db.rawSelect("SELECT 1"));
    QVERIFY2(failure.contains("unable to open database file"), qPrintable(failure));
}

// After the first write, neither the records file nor its documents folder may be read or written
// by group or others.
void TestAppDatabase::aNewFileIsTheOwnersAlone()
{
    AppDatabase db(paths(), SystemClock::instance());
    await(db.insert(db.fuelRecords(), fuel("f1", QDateTime::currentDateTimeUtc())));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther;
    for (const QString &path : {livePath(), paths().documents()})
        QVERIFY2((QFile::permissions(path) & others) == 0, qPrintable(path));
}

// What an earlier version or another program left readable by others: the records file and
// what lies beside it.
void TestAppDatabase::aRecordsFileOpenToOthersIsTheOwnersAloneOnceOpened()
{
    {
        AppDatabase db(paths(), SystemClock::instance());
        await(db.insert(db.vehicles(), vehicle("v1")));
        await(db.close());
    }
    // An empty journal is placed beside the file, and both are opened up to group and others
    // before the next open.
    const QString journal = livePath() + QStringLiteral("-journal");
    test::writeFile(journal, QByteArray());
    for (const QString &path : {livePath(), journal})
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther));
    AppDatabase db(paths(), SystemClock::instance());
    QCOMPARE(await(db.select(db.vehicles())).size(), size_t(1));
    // The journal may be gone after the open, so only files still there are checked; each one left
    // must be read and write for the owner only.
    for (const QString &path : {livePath(), journal}) {
        if (QFileInfo::exists(path))
            QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                   | QFileDevice::WriteUser);
    }
}

// Two ways the file comes to exist while another user watches: its first creation, and its
// recreation by replaceWithEmpty after data was written.
void TestAppDatabase::anotherUserWatchingFromTheStartReadsNothing_data()
{
    QTest::addColumn<bool>("afterErase"); // the file made again by the erase of all data
    QTest::newRow("a first start") << false;
    QTest::newRow("after all data is deleted") << true;
}

// A folder others may enter, as the documents folder usually is: another user who opens
// the records file (or what the engine makes beside it) the moment it appears, and keeps
// it open, has nothing of what is written afterwards.
void TestAppDatabase::anotherUserWatchingFromTheStartReadsNothing()
{
    QFETCH(bool, afterErase);
    // Switching to "nobody" in the watcher needs root.
    if (::geteuid() != 0)
        QSKIP("needs a second user account that cannot read the owner's files: run as root");
    const QString documents = paths().documents();
    QVERIFY(QDir().mkpath(documents));
    // Both folders can be entered and listed by others, so only the permissions of the files
    // themselves stand in the watcher's way.
    for (const QString &folder : {dir_->path(), documents})
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    std::optional<AppDatabase> db;
    // In the erase case, the file is made and written before the watcher starts.
    if (afterErase) {
        db.emplace(paths(), SystemClock::instance());
        await(db->insert(db->vehicles(), vehicle("before")));
    }

    QProcess watcher;
    watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same binary, whose main runs watchAsAnotherUser on the documents folder.
    watcher.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--watch-as-nobody"), documents});
    QVERIFY(watcher.waitForStarted(30000));
    // Exit code 2 with no output means the helper could not become "nobody".
    if (!watcher.waitForReadyRead(30000) && watcher.state() == QProcess::NotRunning && watcher.exitCode() == 2)
        QSKIP("cannot switch to the user nobody here");
    QCOMPARE(QString::fromUtf8(watcher.readLine()).trimmed(), QStringLiteral("watching"));

    // Only now is the file made: either by the erase, or by a new database's first statement, the
    // insert below.
    if (afterErase)
        await(db->replaceWithEmpty());
    else
        db.emplace(paths(), SystemClock::instance());
    Vehicle secret = vehicle("after");
    secret.registration = QStringLiteral("SECRET 1");
    await(db->insert(db->vehicles(), secret));
    await(db->close());

    // Any line ends the watcher's loop.
    watcher.write("done\n");
    QVERIFY(watcher.waitForFinished(30000));
    QCOMPARE(watcher.exitCode(), 0);
    const QStringList said = QString::fromUtf8(watcher.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The watcher did see the records file, so it was watching the right folder. Yet there is no
    // "read" line, so it never held any of the files open.
    QVERIFY2(said.contains(QStringLiteral("saw tessaly.sqlite")), qPrintable(said.join(u'|')));
    QCOMPARE(said.filter(QRegularExpression(QStringLiteral("^read "))), QStringList());
}

// Root ignores file permissions, so the read-only file would open for it.
void TestAppDatabase::aFileThatCannotBeWrittenIsRefusedWithItsPath()
{
    if (::geteuid() == 0)
        QSKIP("permissions do not stop the superuser");
    {
        AppDatabase db(paths(), SystemClock::instance());
        await(db.rawSelect("SELECT 1"));
        await(db.close());
    }
    // With owner read only, the open must fail with the read-only error naming the file.
    QVERIFY(QFile::setPermissions(livePath(), QFileDevice::ReadOwner));
    AppDatabase db(paths(), SystemClock::instance());
    QCOMPARE(failureOf(db.rawSelect("SELECT 1")), ReadOnlyDatabaseError(livePath()).message());
    // Write permission is given back after the check.
    QFile::setPermissions(livePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Six rows: the records file, its -journal and its -wal, each either owned by root at 0600 or the
// runner's own at 0000.
void TestAppDatabase::aFileThatCannotBeReadIsRefusedWithItsPath_data()
{
    QTest::addColumn<bool>("anotherAccounts"); // another account's at 0600, else the user's own at 0000
    QTest::addColumn<QString>("suffix");       // the records file itself, or what the engine keeps beside it
    QTest::newRow("another account's") << true << QString();
    QTest::newRow("its own, with no permissions") << false << QString();
    for (const char *suffix : {"-journal", "-wal"}) {
        QTest::addRow("another account's %s", suffix) << true << QString::fromLatin1(suffix);
        QTest::addRow("its own %s, with no permissions", suffix) << false << QString::fromLatin1(suffix);
    }
}

void TestAppDatabase::aFileThatCannotBeReadIsRefusedWithItsPath()
{
    QFETCH(bool, anotherAccounts);
    QFETCH(QString, suffix);
    if (::geteuid() != 0 && anotherAccounts)
        QSKIP("needs a second user account: run as root");
    {
        AppDatabase db(paths(), SystemClock::instance());
        await(db.rawSelect("SELECT 1"));
        await(db.close());
    }
    // The start runs as "nobody" when the tests run as root (who may read anything), over
    // folders of its own.
    const passwd *nobody = ::getpwnam("nobody");
    // Under root the open runs as "nobody", falling back to id 65534 when that user is not found;
    // otherwise it runs as the runner.
    const uid_t uid = ::geteuid() == 0 ? (nobody ? nobody->pw_uid : 65534) : ::geteuid();
    const gid_t gid = ::geteuid() == 0 ? (nobody ? nobody->pw_gid : 65534) : ::getegid();
    // Walks up from the documents folder to the temporary folder and gives each folder to that
    // account, so the folders themselves never block the open.
    for (QString folder = paths().documents(); folder.startsWith(dir_->path()); folder = QFileInfo(folder).absolutePath())
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), uid, gid), 0);
    const QString refused = livePath() + suffix;
    // For a side file, the empty file is made and the records file is given to the opening
    // account, so only the side file is refused.
    if (!suffix.isEmpty()) {
        // Left by a start of that account; the records file is the user's own.
        test::writeFile(refused, QByteArray());
        QCOMPARE(::chown(QFile::encodeName(livePath()).constData(), uid, gid), 0);
    }
    const QByteArray file = QFile::encodeName(refused);
    // The file is either root-owned at 0600 or the opener's own at 0000; in both cases the opener
    // cannot read it.
    QCOMPARE(::chown(file.constData(), anotherAccounts ? 0 : uid, anotherAccounts ? 0 : gid), 0);
    QCOMPARE(::chmod(file.constData(), anotherAccounts ? 0600 : 0000), 0);

    const bool root = ::geteuid() == 0;
    // The group id changes first, while the effective user is still root. Going back, the user id
    // is restored first to regain the right to change the group.
    if (root)
        QVERIFY(::setegid(gid) == 0 && ::seteuid(uid) == 0);
    QString failure;
    {
        AppDatabase db(paths(), SystemClock::instance());
        failure = failureOf(db.rawSelect("SELECT 1"));
        await(db.close());
    }
    if (root)
        QVERIFY(::seteuid(0) == 0 && ::setegid(0) == 0);
    // The records file and a side file get different messages; a side file owned by another
    // account names that owner, here root.
    if (suffix.isEmpty())
        QCOMPARE(failure, UnreadableDatabaseError(livePath(), anotherAccounts).message());
    else
        QCOMPARE(failure,
                 UnusableJournalError(refused, anotherAccounts, anotherAccounts ? QStringLiteral("root") : QString())
                     .message());
    QVERIFY(failure.contains(refused));
    ::chmod(file.constData(), 0600);
}

// Instants are stored as whole seconds since the epoch, truncated toward zero. 12:00:00.999 is
// stored as 12:00:00, and -1,500 ms as -1 s rather than -2, read back as -1,000 ms.
void TestAppDatabase::instantsAreStoredAsTruncatedSeconds()
{
    AppDatabase db(paths(), SystemClock::instance());
    const QDateTime noon = QDateTime(QDate(2024, 5, 6), QTime(12, 0, 0, 999), Qt::UTC);
    const QDateTime beforeEpoch = QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC);
    await(db.insert(db.fuelRecords(), fuel("f1", noon)));
    await(db.insert(db.fuelRecords(), fuel("f2", beforeEpoch)));

    const QList<SqlRow> rows = await(db.rawSelect(R"(SELECT "date" FROM "fuel_records" ORDER BY "id")"));
    QCOMPARE(std::get<qint64>(rows[0].at(0)), QDateTime(QDate(2024, 5, 6), QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
    QCOMPARE(std::get<qint64>(rows[1].at(0)), qint64(-1));

    const auto read = await(db.select(db.fuelRecords(), Query<FuelRecord>().orderBy(&FuelRecord::id)));
    QCOMPARE(read.size(), size_t(2));
    QCOMPARE(read[0].date, QDateTime(QDate(2024, 5, 6), QTime(12, 0), Qt::UTC));
    QCOMPARE(read[1].date.toMSecsSinceEpoch(), qint64(-1000));
    QCOMPARE(read[0].date.toUTC().date(), QDate(2024, 5, 6));
    // Values the sample record gives.
    QCOMPARE(read[0].quantity, 40.0);
    QCOMPARE(read[0].isFull, true);
}

// A flag column's CHECK refuses 2 through the store, yet a 2 written with checks ignored reads
// back as true.
void TestAppDatabase::flagsReadAnythingButZeroAsTrue()
{
    AppDatabase db(paths(), SystemClock::instance());
    await(db.insert(db.vehicles(), vehicle("v1")));
    // The CHECK refuses 2 from plain SQL...
    const QString refused = failureOf(db.execute(R"(UPDATE "vehicles" SET "owned" = 2)", {}, {"vehicles"}));
    QVERIFY2(refused.contains("CHECK constraint failed"), qPrintable(refused));
    // ...but another tool may write one anyway.
    {
        RawFile raw(livePath());
        raw.db.exec("PRAGMA ignore_check_constraints = ON");
        raw.db.exec(R"(UPDATE "vehicles" SET "owned" = 2)");
    }
    const auto vehicles = await(db.select(db.vehicles()));
    QCOMPARE(vehicles.size(), size_t(1));
    QCOMPARE(vehicles[0].owned, true);
}

// The insert form leaves absent columns to their defaults, and a required field missing from it
// fails before anything is written. REFERENCES is not enforced here: a photo for a vehicle id that
// does not exist is stored.
void TestAppDatabase::insertTakesDefaultsAndChecksIntegrity()
{
    AppDatabase db(paths(), SystemClock::instance());
    Vehicle v = vehicle("v1");
    v.owned = false;
    // The insert form leaves `owned` absent: the column's default, 1.
    await(db.insert(db.vehicles(), VehiclesCompanion::insert(v)));
    VehiclePhoto photo;
    photo.id = "p1", photo.vehicleId = "nobody", photo.fileName = "a.jpg", photo.createdAt = kNow, photo.updatedAt = kNow;
    photo.isMain = true;
    // isMain was set to true but is absent from the insert form, so the column default 0 is
    // stored.
    await(db.insert(db.vehiclePhotos(), VehiclePhotosCompanion::insert(photo)));

    const auto vehicles = await(db.select(db.vehicles()));
    QCOMPARE(vehicles.size(), size_t(1));
    QCOMPARE(vehicles[0].owned, true);
    // The registration is read back as an empty string and is stored as a value, not NULL.
    QCOMPARE(vehicles[0].registration, QString(""));
    QVERIFY(!vehicles[0].deletedAt);
    QCOMPARE(RawFile(livePath()).integer(R"(SELECT count(*) FROM "vehicles" WHERE "registration" IS NOT NULL)"), qint64(1));
    const auto photos = await(db.select(db.vehiclePhotos()));
    QCOMPARE(photos.at(0).isMain, false);
    QCOMPARE(photos.at(0).vehicleId, QStringLiteral("nobody"));

    // unset removes createdAt from the form; the error message lists each missing field on its own
    // bullet line.
    VehiclesCompanion incomplete = VehiclesCompanion::insert(vehicle("v2"));
    incomplete.unset(&Vehicle::createdAt);
    try {
        await(db.insert(db.vehicles(), incomplete));
        QFAIL("inserted");
    } catch (const InvalidDataError &e) {
        QCOMPARE(e.message(), QStringLiteral("Sorry, ") + incomplete.toString()
                                  + " cannot be used for that because: \n"
                                    "• createdAt: This value was required, but isn't present\n");
    }
    QCOMPARE(await(db.select(db.vehicles())).size(), size_t(1));
}

// Insert-or-update overwrites the columns it is given and leaves the others as stored: the stored
// vin, insurance due and deleted times survive. An id not yet stored is inserted whole.
void TestAppDatabase::insertOrUpdateSetsOnlyTheColumnMap()
{
    AppDatabase db(paths(), SystemClock::instance());
    Vehicle stored = vehicle("v1");
    stored.vin = "WF0XXX";
    stored.insuranceDue = kNow.addDays(30);
    stored.deletedAt = kNow;
    await(db.insert(db.vehicles(), stored));

    Vehicle incoming = vehicle("v1");
    incoming.make = "Vauxhall";
    incoming.updatedAt = kNow.addSecs(60);
    await(db.insertOrUpdate(db.vehicles(), incoming));
    await(db.insertOrUpdate(db.vehicles(), vehicle("v2")));

    auto rows = await(db.select(db.vehicles(), Query<Vehicle>().orderBy(&Vehicle::id)));
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].make, QStringLiteral("Vauxhall"));
    QCOMPARE(rows[0].updatedAt, kNow.addSecs(60));
    QCOMPARE(rows[0].vin, std::optional<QString>("WF0XXX"));
    QCOMPARE(rows[0].insuranceDue, std::optional<QDateTime>(kNow.addDays(30)));
    QCOMPARE(rows[0].deletedAt, std::optional<QDateTime>(kNow));
    QCOMPARE(rows[1], vehicle("v2"));

    // Every field present: the stored row becomes exactly the record.
    await(db.insertOrUpdate(db.vehicles(), incoming.toCompanion()));
    rows = await(db.select(db.vehicles(), equals(&Vehicle::id, QStringLiteral("v1"))));
    QCOMPARE(rows.at(0), incoming);

    Garage garage;
    garage.id = "g1", garage.name = "Smiths", garage.phone = "01234", garage.createdAt = kNow, garage.updatedAt = kNow;
    await(db.insert(db.garages(), garage));
    // With the phone reset, the stored number stays while the name changes.
    garage.phone.reset();
    garage.name = "Smith & Sons";
    await(db.insertOrUpdate(db.garages(), garage));
    const auto garages = await(db.select(db.garages()));
    QCOMPARE(garages.at(0).phone, std::optional<QString>("01234"));
    QCOMPARE(garages.at(0).name, QStringLiteral("Smith & Sons"));
}

// An update emits tablesChanged only when it changes a row. An empty form and a filter that
// matches nothing both return 0 and emit nothing, so these three statements add only one signal.
void TestAppDatabase::updateWithACompanion()
{
    AppDatabase db(paths(), SystemClock::instance());
    QSignalSpy changed(&db, &AppDatabase::tablesChanged);
    await(db.insert(db.vehicles(), vehicle("v1")));
    await(db.insert(db.vehicles(), vehicle("v2")));
    // Signals may arrive after the awaited result, so the count is polled.
    QTRY_COMPARE(changed.size(), 2);

    QCOMPARE(await(db.update(db.vehicles(), VehiclesCompanion(), equals(&Vehicle::id, QStringLiteral("v1")))), 0);
    const int count = await(db.update(db.vehicles(),
                                      VehiclesCompanion().set(&Vehicle::owned, false).set(&Vehicle::vin, std::nullopt),
                                      equals(&Vehicle::id, QStringLiteral("v2"))));
    QCOMPARE(count, 1);
    QCOMPARE(await(db.update(db.vehicles(), VehiclesCompanion().set(&Vehicle::owned, false),
                             equals(&Vehicle::id, QStringLiteral("none")))),
             0);
    QTRY_COMPARE(changed.size(), 3);

    const auto rows = await(db.select(db.vehicles(), Query<Vehicle>(isNotNull(&Vehicle::id)).orderBy(&Vehicle::id, Order::Descending)));
    QCOMPARE(rows.at(0).id, QStringLiteral("v2"));
    QCOMPARE(rows.at(0).owned, false);
    QCOMPARE(rows.at(1).owned, true);

    VehiclesCompanion nulling;
    nulling.set(&Vehicle::createdAt, QDateTime());
    // Setting a required column to an empty instant is refused with InvalidDataError before any
    // row changes.
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(db.update(db.vehicles(), nulling)));
    QCOMPARE(await(db.select(db.vehicles())).size(), size_t(2));
    // settle lets any pending signal through before the count is checked again.
    test::settle(db);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(2).at(0).value<QSet<QString>>(), QSet<QString>{"vehicles"});
}

// The futures of the first, second and fourth calls are dropped. The select issued between the
// update and the delete still sees the update but not the delete.
void TestAppDatabase::statementsRunInIssueOrder()
{
    AppDatabase db(paths(), SystemClock::instance());
    // Nothing waits in between: the worker runs them as issued.
    db.insert(db.vehicles(), vehicle("v1"));
    db.update(db.vehicles(), VehiclesCompanion().set(&Vehicle::make, QStringLiteral("Audi")));
    auto selected = db.select(db.vehicles());
    db.deleteWhere(db.vehicles());
    auto after = db.select(db.vehicles());
    QCOMPARE(await(selected).at(0).make, QStringLiteral("Audi"));
    QCOMPARE(await(after).size(), size_t(0));
}

// Values are bound, not pasted into the SQL. A make full of quotes and SQL text is stored and then
// matched as plain text by both the raw and the typed select, and the table survives.
void TestAppDatabase::rawSqlBindsEveryValue()
{
    AppDatabase db(paths(), SystemClock::instance());
    Vehicle v = vehicle("v1");
    v.make = QStringLiteral("O'Brien\"); DROP TABLE vehicles; --");
    await(db.insert(db.vehicles(), v));
    await(db.insert(db.vehicles(), vehicle("v2")));
    const auto rows = await(db.rawSelect(R"(SELECT "id" FROM "vehicles" WHERE "make" = ?)", {v.make}));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(std::get<QString>(rows[0].at(0)), QStringLiteral("v1"));
    const auto typed = await(db.select(db.vehicles(), equals(&Vehicle::make, v.make)));
    QCOMPARE(typed.size(), size_t(1));
    QCOMPARE(typed[0], v);

    // A join read back through a table prefix.
    FuelRecord f = fuel("f1", kNow);
    await(db.insert(db.fuelRecords(), f));
    // Each fuel column is aliased "f.<column>" so that readRow with prefix "f" rebuilds the
    // record; the unaliased make is read by its bare name.
    const auto joined = await(db.rawSelect(
        R"(SELECT f."id" AS "f.id", f."vehicle_id" AS "f.vehicle_id", f."date" AS "f.date", f."kind" AS "f.kind", )"
        R"(f."quantity" AS "f.quantity", f."is_full" AS "f.is_full", f."created_at" AS "f.created_at", )"
        R"(f."updated_at" AS "f.updated_at", v."make" FROM "fuel_records" f JOIN "vehicles" v ON v."id" = f."vehicle_id")"));
    QCOMPARE(joined.size(), 1);
    QCOMPARE(test::readRow(db.fuelRecords(), joined[0], "f"), f);
    QCOMPARE(std::get<QString>(*joined[0].value(u"make")), v.make);
}

void TestAppDatabase::failedTransactionLeavesNothing()
{
    AppDatabase db(paths(), SystemClock::instance());
    await(db.insert(db.vehicles(), vehicle("v1")));
    QSignalSpy changed(&db, &AppDatabase::tablesChanged);
    // All four writes run in one transaction, so the clash on the last one undoes the first three
    // as well.
    auto failed = db.transaction([&db](Session &s) {
        s.insert(db.vehicles(), vehicle("v2"));
        s.update(db.vehicles(), VehiclesCompanion().set(&Vehicle::make, QStringLiteral("Audi")));
        s.insert(db.fuelRecords(), fuel("f1", kNow));
        s.insert(db.vehicles(), vehicle("v1")); // clashes on id
    });
    QVERIFY(failureOf(failed).contains("UNIQUE constraint failed"));
    const auto vehicles = await(db.select(db.vehicles()));
    QCOMPARE(vehicles.size(), size_t(1));
    QCOMPARE(vehicles[0].make, QStringLiteral("Ford"));
    QCOMPARE(await(db.select(db.fuelRecords())).size(), size_t(0));

    // Nested transactions commit or undo only their own writes. v4 stays, while the duplicate v5
    // undoes both v5 inserts. Once its exception is caught, the outer transaction goes on and sees
    // v1, v3 and v4.
    const int inserted = await(db.transaction([&db](Session &s) {
        s.insert(db.vehicles(), vehicle("v3"));
        s.transaction([&db](Session &inner) { inner.insert(db.vehicles(), vehicle("v4")); });
        try {
            s.transaction([&db](Session &inner) {
                inner.insert(db.vehicles(), vehicle("v5"));
                inner.insert(db.vehicles(), vehicle("v5"));
            });
        } catch (const SQLite::Exception &) {
        }
        return int(s.select(db.vehicles()).size());
    }));
    QCOMPARE(inserted, 3);
    QCOMPARE(await(db.select(db.vehicles())).size(), size_t(3));
}

// A batch is one write: it emits a single tablesChanged naming every table it touched.
void TestAppDatabase::batchWritesSeveralTables()
{
    AppDatabase db(paths(), SystemClock::instance());
    Batch batch;
    batch.insert(db.vehicles(), vehicle("v1")).insertAll(db.fuelRecords(), std::vector<FuelRecord>{fuel("f1", kNow), fuel("f2", kNow)});
    QSignalSpy changed(&db, &AppDatabase::tablesChanged);
    await(db.batch(batch));
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<QSet<QString>>(), QSet<QString>({"vehicles", "fuel_records"}));
    QCOMPARE(await(db.select(db.fuelRecords())).size(), size_t(2));

    // A batch that fails writes nothing.
    Batch clash;
    // f1 already exists, so the batch fails and its v2 insert is undone too.
    clash.insert(db.vehicles(), vehicle("v2")).insert(db.fuelRecords(), fuel("f1", kNow));
    QVERIFY(!failureOf(db.batch(clash)).isEmpty());
    QCOMPARE(await(db.select(db.vehicles())).size(), size_t(1));
}

// Each database hands out its own table objects: each is equal to itself and unequal to the other
// database's, even under the same entity name. Writes through one never reach the other. The
// sample file, missing folder included, is made at the current version.
void TestAppDatabase::liveAndSampleAreSeparate()
{
    AppDatabase live(paths(), SystemClock::instance());
    auto sample = AppDatabase::sampleAt(QDir(dir_->path()).filePath("sample/peld_sample.sqlite"), SystemClock::instance());
    QVERIFY(!(live.vehicles() == sample->vehicles()));
    QVERIFY(live.vehicles() == live.vehicles());
    QCOMPARE(live.vehicles().entityName(), sample->vehicles().entityName());
    await(sample->insert(sample->vehicles(), vehicle("s1")));
    QCOMPARE(await(live.select(live.vehicles())).size(), size_t(0));
    QCOMPARE(await(sample->select(sample->vehicles())).size(), size_t(1));
    QCOMPARE(RawFile(sample->filePath()).userVersion(), 15);
}

// close marks the database closed at once but lets work already issued finish. Later calls throw
// DatabaseClosedError, and once the close completes the file is released.
void TestAppDatabase::closeEndsTheDatabase()
{
    AppDatabase db(paths(), SystemClock::instance());
    await(db.insert(db.vehicles(), vehicle("v1")));
    auto pending = db.select(db.vehicles());
    auto closed = db.close();
    QVERIFY(db.isClosed());
    // Work issued before the close still runs.
    QCOMPARE(await(pending).size(), size_t(1));
    await(closed);
    QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, await(db.select(db.vehicles())));
    // The file is no longer held: it can be replaced.
    QVERIFY(QFile::remove(livePath()));
}

int main(int argc, char *argv[])
{
    // Checked before QCoreApplication is made, so the helper never starts Qt or the tests, and its
    // output holds only its own lines.
    if (argc == 3 && std::strcmp(argv[1], "--watch-as-nobody") == 0)
        return watchAsAnotherUser(argv[2]);
    QCoreApplication app(argc, argv);
    TestAppDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_database.moc"
