#include "store/insurance_due.h"
#include "store/vehicle_type_normalisation.h"
#include "support/repository_fixture.h"
#include "support/table_rows.h"

#include <QJsonValue>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace peld;
using namespace peld::test;

namespace {

// The stored vehicles row as the engine holds it: each value with its type.
QList<SqlValue> rawVehicleRow(AppDatabase &db, const QString &id)
{
    const QList<SqlRow> rows =
        await(db.rawSelect(QStringLiteral("SELECT * FROM \"vehicles\" WHERE \"id\" = ?"), {id}));
    QList<SqlValue> values;
    if (rows.size() == 1) {
        for (int i = 0; i < rows.front().size(); ++i)
            values << rows.front().at(i);
    }
    return values;
}

QStringList textsOf(const QList<SqlValue> &values)
{
    QStringList texts;
    for (const SqlValue &v : values)
        texts << sqlValueText(v);
    return texts;
}

} // namespace

class TestStoredValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingEachKind_data();
    void readingEachKind();
    void aMissingColumnIsNamedMissing();
    void refreshOverPolicyWithTextDatesLeavesTheVehicleAlone();
    void normalisationOverABadRowWritesNothing();
};

void TestStoredValues::readingEachKind_data()
{
    // A value written into one column of vehicle "v1" by the engine itself (an SQL
    // literal), and what reading the row gives: the field's JSON form, or the error.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QJsonValue>("read");
    QTest::addColumn<QString>("error");
    const QString row = QStringLiteral("The value of vehicles.%1 in the row with id 'v1' is %2.");
    const QJsonValue none;

    QTest::newRow("whole number") << "year_manufactured" << "2019" << QJsonValue(2019) << "";
    QTest::newRow("whole number: text") << "year_manufactured" << "'abc'" << none
                                        << row.arg("year_manufactured", "'abc': text, not a whole number");
    QTest::newRow("whole number: pounds as text")
        << "purchase_price_pence" << "'£1,234.56'" << none
        << row.arg("purchase_price_pence", "'£1,234.56': text, not a whole number");
    QTest::newRow("whole number: fraction") << "year_manufactured" << "2019.5" << none
                                            << row.arg("year_manufactured", "2019.5: not a whole number");
    QTest::newRow("whole number: 1e300") << "engine_capacity_cc" << "1e300" << none
                                         << row.arg("engine_capacity_cc", "1e+300: out of range for a whole number");
    QTest::newRow("whole number: infinite") << "engine_capacity_cc" << "9e999" << none
                                            << row.arg("engine_capacity_cc", "inf: not a finite number");
    QTest::newRow("whole number: NULL in nullable") << "engine_capacity_cc" << "NULL" << QJsonValue(QJsonValue::Null)
                                                    << "";

    QTest::newRow("decimal") << "tyre_pressure_front" << "32.5" << QJsonValue(32.5) << "";
    QTest::newRow("decimal: integer") << "tyre_pressure_front" << "32" << QJsonValue(32.0) << "";
    QTest::newRow("decimal: text with unit") << "tyre_pressure_front" << "'32 psi'" << none
                                             << row.arg("tyre_pressure_front", "'32 psi': text, not a number");
    QTest::newRow("decimal: NaN as text") << "tyre_pressure_front" << "'NaN'" << none
                                          << row.arg("tyre_pressure_front", "'NaN': text, not a number");
    QTest::newRow("decimal: infinite") << "tyre_pressure_front" << "-9e999" << none
                                       << row.arg("tyre_pressure_front", "-inf: not a finite number");

    QTest::newRow("instant") << "insurance_due" << "1798675200" << QJsonValue(qint64(1798675200) * 1000) << "";
    QTest::newRow("instant: ISO text") << "insurance_due" << "'2025-03-31'" << none
                                       << row.arg("insurance_due",
                                                  "'2025-03-31': text, not an instant (whole seconds since 1970)");
    QTest::newRow("instant: overflows in milliseconds")
        << "created_at" << "9223372036854775807" << none << row.arg("created_at", "9223372036854775807: out of range for an instant");
    QTest::newRow("instant: fraction") << "created_at" << "1.5" << none
                                       << row.arg("created_at", "1.5: not an instant (whole seconds since 1970)");

    QTest::newRow("flag 0") << "owned" << "0" << QJsonValue(false) << "";
    QTest::newRow("flag 1") << "owned" << "1" << QJsonValue(true) << "";
    QTest::newRow("flag 2") << "owned" << "2" << QJsonValue(true) << "";
    QTest::newRow("flag: text") << "owned" << "'no'" << QJsonValue(true) << "";

    QTest::newRow("text") << "vin" << "'WVW123'" << QJsonValue("WVW123") << "";
    QTest::newRow("text: integer") << "vin" << "12" << QJsonValue("12") << "";
    QTest::newRow("text: decimal") << "vin" << "1.5" << QJsonValue("1.5") << "";
}

void TestStoredValues::readingEachKind()
{
    QFETCH(QString, column);
    QFETCH(QString, literal);
    QFETCH(QJsonValue, read);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("values.sqlite"));
    {
        // The file as another tool would write it: the engine directly, constraints off.
        SQLite::Database raw(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec(Vehicle::schema().info().createSql().toStdString());
        raw.exec("PRAGMA ignore_check_constraints = 1");
        QStringList names;
        QStringList values;
        for (const ColumnInfo &c : Vehicle::schema().info().columns()) {
            names << quoted(c.name);
            if (c.name == column)
                values << literal;
            else if (c.name == u"id")
                values << QStringLiteral("'v1'");
            else if (c.nullable)
                values << QStringLiteral("NULL");
            else if (c.kind == ColumnKind::Text)
                values << QStringLiteral("'x'");
            else
                values << QStringLiteral("1");
        }
        raw.exec(QStringLiteral("INSERT INTO \"vehicles\" (%1) VALUES (%2)")
                     .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                     .toStdString());
        raw.exec("PRAGMA user_version = 15");
    }

    auto db = AppDatabase::sampleAt(file, SystemClock::instance());
    const QString field = snakeToCamel(column);
    try {
        const std::vector<Vehicle> vehicles = await(db->select(db->vehicles()));
        QVERIFY2(error.isEmpty(), "the read should fail");
        QCOMPARE(vehicles.size(), size_t(1));
        QCOMPARE(vehicles.front().toJson().value(field), read);
    } catch (const RecordFormatError &e) {
        QCOMPARE(e.message(), error);
    }
}

void TestStoredValues::aMissingColumnIsNamedMissing()
{
    const Table<Garage> garages(nullptr);
    auto names = std::make_shared<QStringList>(QStringList{"id", "created_at", "updated_at"});
    try {
        test::readRow(garages, SqlRow(names, {QStringLiteral("g1"), qint64(1), qint64(1)}));
        QFAIL("the read should fail");
    } catch (const RecordFormatError &e) {
        QCOMPARE(e.message(), QStringLiteral("The value of garages.name in the row with id 'g1' is missing from the result."));
    }
}

void TestStoredValues::refreshOverPolicyWithTextDatesLeavesTheVehicleAlone()
{
    RepositoryFixture f;
    VehicleDraft d = vehicleDraft("Audi", "A1");
    d.insuranceDue = day(2026, 12, 31);
    const QString id = await(f.repo.saveVehicle(d, std::nullopt));
    await(f.repo.saveInsurancePolicy(policyDraft(id, day(2026, 1, 1), day(2026, 12, 31)), std::nullopt));
    // Dates written as ISO text by some other tool.
    await(f.db->execute(QStringLiteral("UPDATE \"insurance_policy_records\" SET \"start_date\" = ?, \"end_date\" = ?"),
                        {QStringLiteral("2025-03-31"), QStringLiteral("2026-03-31")}));
    const QList<SqlValue> before = rawVehicleRow(*f.db, id);
    QVERIFY(!before.isEmpty());

    f.advanceSeconds(3600);
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, await(refreshAllInsuranceDue(*f.db, f.clock)));
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, await(refreshInsuranceDue(*f.db, id, f.clock, true)));
    QCOMPARE(textsOf(rawVehicleRow(*f.db, id)), textsOf(before));
}

void TestStoredValues::normalisationOverABadRowWritesNothing()
{
    RepositoryFixture f;
    VehicleDraft d = vehicleDraft("Audi", "A1");
    d.vehicleType = QStringLiteral("car"); // not the list's spelling: normalisation would rewrite it
    const QString id = await(f.repo.saveVehicle(d, std::nullopt));
    await(f.db->execute(QStringLiteral("UPDATE \"vehicles\" SET \"year_manufactured\" = 'nineteen'"), {}));
    const QList<SqlValue> before = rawVehicleRow(*f.db, id);
    QVERIFY(!before.isEmpty());

    f.advanceSeconds(3600);
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, await(normaliseVehicleTypes(*f.db, f.clock)));
    QCOMPARE(textsOf(rawVehicleRow(*f.db, id)), textsOf(before));
}

QTEST_GUILESS_MAIN(TestStoredValues)
#include "tst_stored_values.moc"
