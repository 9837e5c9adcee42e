/*
 * Repository-level tests of how a vehicle's insurance-due date follows its insurance policies.
 * init gives each test a fresh RepositoryFixture whose clock reads 14 March 2026. Tests save
 * vehicles with a hand-typed due date through vehicle, then save, move or delete policies and read
 * the stored date back with dueOf. They check that a policy write refreshes the affected vehicles
 * within the same write. They also check that a refresh forced to fail by an SQLite trigger undoes
 * the whole write, and when refreshInsuranceDue and refreshAllInsuranceDue write at all.
 */
#include "core/errors.h"
#include "store/insurance_due.h"
#include "support/repository_fixture.h"

#include <QTest>

using namespace peld;
using namespace peld::test;

using OptionalDate = std::optional<QDateTime>;

namespace {

// Today is 14 March 2026 (the fixture's clock).
const QDateTime kTypedA = day(2030, 1, 1);
// kTypedA and kTypedB are far-off hand-typed dates that no policy uses, so seeing one after an
// action shows the vehicle's date was left as typed.
const QDateTime kTypedB = day(2031, 1, 1);
// kRunningEnd falls after the fixture's today, so a policy ending then is current; kOtherEnd falls
// before it, so a policy ending then has expired.
const QDateTime kRunningEnd = day(2026, 5, 31);
const QDateTime kOtherEnd = day(2025, 12, 31);

} // namespace

class TestInsuranceDue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new fixture for every test function and data row keeps each row's database separate,
        // and the fixed local date decides current versus expired.
        f_ = std::make_unique<RepositoryFixture>();
        f_->clock.setLocalToday(QDate(2026, 3, 14));
    }
    void cleanup() { f_.reset(); }

    void savingAndDeletingPoliciesRefreshTheirVehicles_data();
    void savingAndDeletingPoliciesRefreshTheirVehicles();
    void aFailedRefreshWritesNothingSoARetryAddsOnePolicy();
    void aFailedRefreshKeepsADeletedPolicyLive();
    void changingADeletedPolicyFailsAndWritesNothing();
    void policiesForAVehicleComeNewestStartFirst();
    void refreshWritesOnlyWhenTheDateChanges();
    void refreshReachesDeletedVehiclesWithLivePolicies();
    void refreshAllVisitsVehiclesWithLivePoliciesOnly();

private:
    // Saves a new vehicle whose insurance-due date is typed as `typed` and returns the id the
    // repository gives it.
    QString vehicle(const QDateTime &typed)
    {
        VehicleDraft d = vehicleDraft("Audi", "A1");
        d.insuranceDue = typed;
        return await(f_->repo.saveVehicle(d, std::nullopt));
    }
    // row looks the vehicle up in the whole table, so this also reads a soft-deleted vehicle, as
    // refreshReachesDeletedVehiclesWithLivePolicies needs.
    OptionalDate dueOf(const QString &vehicleId) { return f_->row(f_->db->vehicles(), vehicleId).insuranceDue; }

    std::unique_ptr<RepositoryFixture> f_;
};

void TestInsuranceDue::savingAndDeletingPoliciesRefreshTheirVehicles_data()
{
    // Vehicle A holds the running policy P (ending 31 May 2026) and, when `second`, an
    // expired one ending 31 Dec 2025; vehicle B holds no policy. Both start with a typed date.
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("action");
    QTest::addColumn<OptionalDate>("dueA");
    QTest::addColumn<OptionalDate>("dueB");
    // Moving P leaves A with only the expired policy, so its end becomes A's date, and B takes P's
    // end.
    QTest::newRow("move P to B, A keeps another") << true << "move" << OptionalDate(kOtherEnd) << OptionalDate(kRunningEnd);
    // Without a second policy A has nothing left, so its date is cleared rather than put back to
    // kTypedA.
    QTest::newRow("move P to B, A has none left") << false << "move" << OptionalDate() << OptionalDate(kRunningEnd);
    // Changing P's end in place refreshes A to the new end, and B keeps its typed date.
    QTest::newRow("change P without moving") << false << "change" << OptionalDate(day(2026, 6, 30)) << OptionalDate(kTypedB);
    QTest::newRow("delete the last policy") << false << "delete" << OptionalDate() << OptionalDate(kTypedB);
    QTest::newRow("delete one of two") << true << "delete" << OptionalDate(kOtherEnd) << OptionalDate(kTypedB);
    // Deleting an id no row has is not an error and changes neither vehicle.
    QTest::newRow("delete an unknown id") << false << "deleteUnknown" << OptionalDate(kRunningEnd)
                                          << OptionalDate(kTypedB);
    // B gets a policy starting 1 June 2026, not yet started, so its end of 31 May 2027 becomes B's
    // date; A keeps P's end.
    QTest::newRow("add a renewal to B") << false << "addToB" << OptionalDate(kRunningEnd)
                                        << OptionalDate(day(2027, 5, 31));
}

void TestInsuranceDue::savingAndDeletingPoliciesRefreshTheirVehicles()
{
    QFETCH(bool, second);
    QFETCH(QString, action);
    QFETCH(OptionalDate, dueA);
    QFETCH(OptionalDate, dueB);

    const QString a = vehicle(kTypedA);
    const QString b = vehicle(kTypedB);
    const InsuranceDraft running = policyDraft(a, day(2025, 6, 1), kRunningEnd);
    // A std::nullopt second argument creates a policy and returns its new id; passing an id edits
    // that policy instead, as the move and change actions do.
    const QString p = await(f_->repo.saveInsurancePolicy(running, std::nullopt));
    if (second)
        await(f_->repo.saveInsurancePolicy(policyDraft(a, day(2025, 1, 1), kOtherEnd), std::nullopt));
    // Adding replaces the typed date with the relevant policy's end.
    QCOMPARE(dueOf(a), OptionalDate(kRunningEnd));

    // A copy of the original draft, so only the one field set below differs from what P was saved
    // with.
    InsuranceDraft changed = running;
    if (action == "move") {
        changed.vehicleId = b;
        // The edit returns the id it was given, showing P was updated rather than a second policy
        // created.
        QCOMPARE(await(f_->repo.saveInsurancePolicy(changed, p)), p);
    } else if (action == "change") {
        changed.endDate = day(2026, 6, 30);
        QCOMPARE(await(f_->repo.saveInsurancePolicy(changed, p)), p);
    } else if (action == "delete") {
        await(f_->repo.deleteInsurancePolicy(p));
    } else if (action == "deleteUnknown") {
        await(f_->repo.deleteInsurancePolicy(QStringLiteral("no-such-policy")));
    } else {
        await(f_->repo.saveInsurancePolicy(policyDraft(b, day(2026, 6, 1), day(2027, 5, 31)), std::nullopt));
    }
    QCOMPARE(dueOf(a), dueA);
    QCOMPARE(dueOf(b), dueB);
}

void TestInsuranceDue::aFailedRefreshWritesNothingSoARetryAddsOnePolicy()
{
    const QString a = vehicle(kTypedA);
    // This trigger aborts any update of vehicles.insurance_due, so the refresh after the policy
    // insert fails. The save must throw and leave no policy row, which shows the insert and the
    // refresh share one transaction.
    await(f_->db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF insurance_due ON vehicles "
                                         "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")));
    const InsuranceDraft draft = policyDraft(a, day(2025, 6, 1), kRunningEnd);
    QVERIFY_THROWS_EXCEPTION(std::exception, await(f_->repo.saveInsurancePolicy(draft, std::nullopt)));
    QVERIFY(f_->allRows(f_->db->insurancePolicyRecords()).empty());
    QCOMPARE(dueOf(a), OptionalDate(kTypedA));

    // With the trigger dropped the same draft saves, and exactly one policy exists, so the failed
    // attempt left no row behind to duplicate.
    await(f_->db->execute(QStringLiteral("DROP TRIGGER refuse")));
    await(f_->repo.saveInsurancePolicy(draft, std::nullopt));
    QCOMPARE(f_->allRows(f_->db->insurancePolicyRecords()).size(), size_t(1));
    QCOMPARE(dueOf(a), OptionalDate(kRunningEnd));
}

void TestInsuranceDue::aFailedRefreshKeepsADeletedPolicyLive()
{
    const QString a = vehicle(kTypedA);
    const QString p = await(f_->repo.saveInsurancePolicy(policyDraft(a, day(2025, 6, 1), kRunningEnd), std::nullopt));
    await(f_->db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF insurance_due ON vehicles "
                                         "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")));
    // The delete is rolled back with the failed refresh: the policy's deletedAt stays empty and A
    // keeps P's end.
    QVERIFY_THROWS_EXCEPTION(std::exception, await(f_->repo.deleteInsurancePolicy(p)));
    QVERIFY(!f_->row(f_->db->insurancePolicyRecords(), p).deletedAt);
    QCOMPARE(dueOf(a), OptionalDate(kRunningEnd));
}

void TestInsuranceDue::changingADeletedPolicyFailsAndWritesNothing()
{
    const QString a = vehicle(kTypedA);
    const QString b = vehicle(kTypedB);
    const QString p = await(f_->repo.saveInsurancePolicy(policyDraft(a, day(2025, 6, 1), kRunningEnd), std::nullopt));
    await(f_->repo.deleteInsurancePolicy(p));
    // A snapshot of the deleted row, to show the refused edit changed no column.
    const InsurancePolicyRecord before = f_->row(f_->db->insurancePolicyRecords(), p);
    // With the clock 20 seconds on, any write that stamped a time would differ from the snapshot.
    f_->advanceSeconds(20);
    try {
        // Editing a deleted policy, here to move it to B, is refused with a UserError carrying a
        // user-facing message.
        await(f_->repo.saveInsurancePolicy(policyDraft(b, day(2025, 6, 1), day(2026, 8, 1)), p));
        QFAIL("the save reported success");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), QStringLiteral("This insurance policy has been deleted or does not exist."));
    }
    QCOMPARE(f_->row(f_->db->insurancePolicyRecords(), p), before);
    QCOMPARE(dueOf(b), OptionalDate(kTypedB));
    // An id no row has gets a UserError too, and the count staying at one shows an unknown id is
    // not turned into an insert.
    QVERIFY_THROWS_EXCEPTION(UserError, await(f_->repo.saveInsurancePolicy(policyDraft(b, day(2025, 6, 1), day(2026, 8, 1)),
                                                                           QStringLiteral("no-such-policy"))));
    QCOMPARE(f_->allRows(f_->db->insurancePolicyRecords()).size(), size_t(1));
}

void TestInsuranceDue::policiesForAVehicleComeNewestStartFirst()
{
    const QString a = vehicle(kTypedA);
    // Saved out of order, so the expected order can only come from sorting by start date.
    for (const int year : {2024, 2026, 2025})
        await(f_->repo.saveInsurancePolicy(policyDraft(a, day(year, 1, 1), day(year, 12, 31)), std::nullopt));
    // A policy for another vehicle id and a deleted one for A must both be left out of
    // insurancePoliciesFor.
    await(f_->repo.saveInsurancePolicy(policyDraft("other", day(2027, 1, 1), day(2027, 12, 31)), std::nullopt));
    const QString gone =
        await(f_->repo.saveInsurancePolicy(policyDraft(a, day(2028, 1, 1), day(2028, 12, 31)), std::nullopt));
    await(f_->repo.deleteInsurancePolicy(gone));

    QList<int> years;
    for (const InsurancePolicyRecord &p : await(f_->repo.insurancePoliciesFor(a)))
        years << p.startDate.date().year();
    QCOMPARE(years, QList<int>({2026, 2025, 2024}));
    QObject owner;
    years.clear();
    // watchInsurancePolicies spans every vehicle, so the policy for "other" appears while the
    // deleted 2028 one stays out, again newest start first.
    for (const InsurancePolicyRecord &p : settled(*f_->db, f_->repo.watchInsurancePolicies(&owner)))
        years << p.startDate.date().year();
    QCOMPARE(years, QList<int>({2027, 2026, 2025, 2024}));
}

void TestInsuranceDue::refreshWritesOnlyWhenTheDateChanges()
{
    // none has a typed date but no policy, empty has no date at all, and covered has one running
    // policy whose end is already stored.
    const QString none = vehicle(kTypedA);
    VehicleDraft blank = vehicleDraft("Audi", "A2");
    const QString empty = await(f_->repo.saveVehicle(blank, std::nullopt));
    const QString covered = vehicle(kTypedB);
    await(f_->repo.saveInsurancePolicy(policyDraft(covered, day(2025, 6, 1), kRunningEnd), std::nullopt));
    // before is the time of the last write; after 100 seconds, any further write would stamp a
    // different updatedAt.
    const QDateTime before = f_->now();
    f_->advanceSeconds(100);

    // Without live policies and without clearing: nothing.
    await(refreshInsuranceDue(*f_->db, none, f_->clock));
    QCOMPARE(f_->row(f_->db->vehicles(), none).updatedAt, before);
    QCOMPARE(dueOf(none), OptionalDate(kTypedA));
    // The date already stored: nothing.
    await(refreshInsuranceDue(*f_->db, covered, f_->clock, true));
    QCOMPARE(f_->row(f_->db->vehicles(), covered).updatedAt, before);
    // Clearing a vehicle with no date: nothing; with a date: cleared and stamped.
    await(refreshInsuranceDue(*f_->db, empty, f_->clock, true));
    QCOMPARE(f_->row(f_->db->vehicles(), empty).updatedAt, before);
    // none has no live policy, so with clearing asked for, its typed date is removed and updatedAt
    // takes the clock's now.
    await(refreshInsuranceDue(*f_->db, none, f_->clock, true));
    QCOMPARE(dueOf(none), OptionalDate());
    QCOMPARE(f_->row(f_->db->vehicles(), none).updatedAt, f_->now());
    // An id no row has.
    await(refreshInsuranceDue(*f_->db, QStringLiteral("nobody"), f_->clock, true));
}

void TestInsuranceDue::refreshReachesDeletedVehiclesWithLivePolicies()
{
    const QString a = vehicle(kTypedA);
    // The vehicle is soft-deleted first; adding a policy for it still refreshes its due date, and
    // the vehicle stays deleted.
    await(f_->repo.deleteVehicle(a));
    await(f_->repo.saveInsurancePolicy(policyDraft(a, day(2025, 6, 1), kRunningEnd), std::nullopt));
    QCOMPARE(dueOf(a), OptionalDate(kRunningEnd));
    QVERIFY(f_->row(f_->db->vehicles(), a).deletedAt);
}

void TestInsuranceDue::refreshAllVisitsVehiclesWithLivePoliciesOnly()
{
    const QString covered = vehicle(kTypedA);
    const QString allDeleted = vehicle(kTypedA);
    const QString uninsured = vehicle(kTypedB);
    await(f_->repo.saveInsurancePolicy(policyDraft(covered, day(2025, 6, 1), kRunningEnd), std::nullopt));
    const QString gone =
        await(f_->repo.saveInsurancePolicy(policyDraft(allDeleted, day(2025, 6, 1), kRunningEnd), std::nullopt));
    await(f_->repo.deleteInsurancePolicy(gone));
    // Dates typed by hand afterwards, out of step with the policies.
    for (const QString &id : {covered, allDeleted}) {
        VehiclesCompanion typed;
        typed.set(&Vehicle::insuranceDue, OptionalDate(day(2029, 9, 9)));
        // Writing through db->update skips the repository, so no refresh runs and both dates stay
        // out of step until refreshAllInsuranceDue.
        await(f_->db->update(f_->db->vehicles(), typed, equals(&Vehicle::id, id)));
    }

    // Only vehicles with a live policy are visited. covered is corrected to kRunningEnd,
    // allDeleted keeps its typed date because its one policy is deleted, and uninsured keeps
    // kTypedB.
    await(refreshAllInsuranceDue(*f_->db, f_->clock));
    QCOMPARE(dueOf(covered), OptionalDate(kRunningEnd));
    QCOMPARE(dueOf(allDeleted), OptionalDate(day(2029, 9, 9)));
    QCOMPARE(dueOf(uninsured), OptionalDate(kTypedB));
}

QTEST_GUILESS_MAIN(TestInsuranceDue)
#include "tst_insurance_due.moc"
