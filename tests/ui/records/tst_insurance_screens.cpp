#include "support/combo_texts.h"
#include "support/insurance_form.h"
#include "support/open_dialog.h"
#include "support/record_screen_fixture.h"
#include "support/shown_notice.h"
#include "ui/accessibility/announce.h"
#include "ui/common/app_bar.h"
#include "ui/common/date_field.h"
#include "ui/common/setting_switch_block.h"
#include "ui/common/toggle_switch.h"
#include "ui/kit/floating_add_button.h"
#include "ui/kit/card_list.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/records/insurance_screen.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/record_card.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace peld;
using namespace peld::test;

namespace {

QString statusOf(RecordCard *card)
{
    auto *label = card->findChild<QLabel *>(QStringLiteral("policyStatus"));
    return label ? label->text() : QString();
}

QStringList messages(InsuranceEditScreen *screen)
{
    QStringList shown;
    for (FormField *field : screen->form().fields())
        shown.append(field->message());
    return shown;
}


void answer(const char *button)
{
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

} // namespace

class TestInsuranceScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listMessage_data();
    void listMessage();
    void statusFollowsToday();
    void sortedByMakeAndModelThenNewest();
    void switchIsKept();
    void cardLinesCopyAndDelete();
    void addWithoutVehiclesSaysSo();
    void untouchedSaveShowsEveryMessage();
    void dates_data();
    void dates();
    void cost_data();
    void cost();
    void costMessageNamesTheChosenCurrency_data();
    void costMessageNamesTheChosenCurrency();
    void phoneAndEmail();
    void blankFieldsSaveAbsentAndDueDateFollows();
    void missingVehicleMustBeChosen();
    void unknownTypeIsOffered();
    void noVehiclesNoForm();
    void openForVehicle_data();
    void openForVehicle();
};

void TestInsuranceScreens::listMessage_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("cards");
    QTest::addColumn<bool>("switchShown");
    QTest::newRow("no vehicles") << "none" << false << "Add a vehicle first, then add its insurance here." << 0 << false;
    QTest::newRow("only a deleted vehicle's policy")
        << "deleted" << false << "No insurance recorded yet. Add a policy with the + button." << 0 << false;
    QTest::newRow("switch on, none current")
        << "old" << true << "No current policies. Switch the option below off to see expired ones." << 0 << true;
    QTest::newRow("switch off, old ones listed") << "old" << false << "" << 2 << true;
}

void TestInsuranceScreens::listMessage()
{
    QFETCH(QString, setup);
    QFETCH(bool, switchOn);
    QFETCH(QString, message);
    QFETCH(int, cards);
    QFETCH(bool, switchShown);
    RecordScreenFixture f;
    f.clock.setLocalToday(QDate(2026, 3, 14));
    if (setup == QLatin1String("deleted")) {
        const QString gone = await(f.repo.saveVehicle(vehicleDraft("Audi", "A1"), {}));
        await(f.repo.saveInsurancePolicy(policyDraft(gone, day(2026, 1, 1), day(2026, 12, 31)), std::nullopt));
        await(f.repo.deleteVehicle(gone));
        await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    } else if (setup == QLatin1String("old")) {
        const QString car = await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
        await(f.repo.saveInsurancePolicy(policyDraft(car, day(2025, 1, 1), day(2025, 12, 31)), std::nullopt));
        await(f.repo.saveInsurancePolicy(policyDraft(car, day(2026, 3, 15), day(2027, 3, 14)), std::nullopt));
    }
    f.settings.setFlag(QStringLiteral("insurance.onlyCurrent"), switchOn);
    auto *screen = f.open(new InsuranceScreen(f.services(), {}));
    // With nothing recorded the list's empty text says so, heard at the add button as on
    // every empty list; with policies the message stands over the list and its switch.
    const bool nothingRecorded = !switchShown;
    QCOMPARE(screen->scaffold()->page(), nothingRecorded ? ListScaffold::Page::empty : ListScaffold::Page::body);
    QCOMPARE(screen->message(), message);
    QCOMPARE(screen->addButton()->accessibleDescription(), nothingRecorded ? message : QString());
    QCOMPARE(screen->cards()->count(), cards);
    QCOMPARE(screen->onlyCurrentSwitch()->isVisibleTo(screen), switchShown);
}

void TestInsuranceScreens::statusFollowsToday()
{
    RecordScreenFixture f;
    f.clock.setLocalToday(QDate(2026, 3, 14));
    const QString car = await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    InsuranceDraft endsToday = policyDraft(car, day(2025, 3, 15), day(2026, 3, 14));
    endsToday.company = QStringLiteral("Ends Today");
    InsuranceDraft startsTomorrow = policyDraft(car, day(2026, 3, 15), day(2027, 3, 14));
    startsTomorrow.company = QStringLiteral("Starts Tomorrow");
    await(f.repo.saveInsurancePolicy(endsToday, std::nullopt));
    await(f.repo.saveInsurancePolicy(startsTomorrow, std::nullopt));

    auto *screen = f.open(new InsuranceScreen(f.services(), {}));
    QCOMPARE(screen->cards()->count(), 2);
    QCOMPARE(screen->card(0)->title(), QStringLiteral("Starts Tomorrow"));
    QCOMPARE(statusOf(screen->card(0)), QStringLiteral("Not yet started"));
    // Heard as a summary: insurer, status, vehicle, renewal.
    QString heard = screen->card(0)->accessibleName();
    heard.remove(QChar(0x2068)).remove(QChar(0x2069));
    QVERIFY2(heard.startsWith(QLatin1String("Starts Tomorrow, Not yet started, Ford Fiesta")) &&
                 heard.endsWith(QLatin1String(", renews 14 Mar 2027")),
             qPrintable(heard));
    QCOMPARE(statusOf(screen->card(1)), QStringLiteral("Current"));
    screen->setOnlyCurrent(true);
    QCOMPARE(screen->cards()->count(), 1);
    QCOMPARE(screen->card(0)->title(), QStringLiteral("Ends Today"));

    f.clock.setLocalToday(QDate(2026, 3, 15));
    auto *nextDay = f.open(new InsuranceScreen(f.services(), {}));
    QCOMPARE(nextDay->cards()->count(), 1);
    QCOMPARE(nextDay->card(0)->title(), QStringLiteral("Starts Tomorrow"));
    QCOMPARE(statusOf(nextDay->card(0)), QStringLiteral("Current"));
    nextDay->setOnlyCurrent(false);
    QCOMPARE(statusOf(nextDay->card(1)), QStringLiteral("Expired"));
}

void TestInsuranceScreens::sortedByMakeAndModelThenNewest()
{
    RecordScreenFixture f;
    const QString upper = await(f.repo.saveVehicle(vehicleDraft("Ford", "Focus"), {}));
    const QString lower = await(f.repo.saveVehicle(vehicleDraft("ford", "focus"), {}));
    const QString audi = await(f.repo.saveVehicle(vehicleDraft("Audi", "A1"), {}));
    auto add = [&](const QString &vehicle, const char *company, QDateTime start) {
        InsuranceDraft d = policyDraft(vehicle, start, start.addDays(364));
        d.company = QLatin1String(company);
        await(f.repo.saveInsurancePolicy(d, std::nullopt));
    };
    add(upper, "F-2024", day(2024, 1, 1));
    add(lower, "f-2025", day(2025, 1, 1));
    add(upper, "F-2026", day(2026, 1, 1));
    add(audi, "A-2020", day(2020, 1, 1));
    auto *screen = f.open(new InsuranceScreen(f.services(), {}));
    QStringList titles;
    for (int row = 0; row < screen->cards()->count(); ++row)
        titles.append(screen->card(row)->title());
    QCOMPARE(titles, (QStringList{"A-2020", "F-2026", "f-2025", "F-2024"}));
}

void TestInsuranceScreens::switchIsKept()
{
    RecordScreenFixture f;
    const QString car = await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    await(f.repo.saveInsurancePolicy(policyDraft(car, day(2020, 1, 1), day(2020, 12, 31)), std::nullopt));
    auto *screen = f.open(new InsuranceScreen(f.services(), {}));
    QVERIFY(!screen->onlyCurrentSwitch()->value());
    QTest::mouseClick(screen->onlyCurrentSwitch()->toggle(), Qt::LeftButton);
    QVERIFY(screen->onlyCurrent());
    QCOMPARE(screen->cards()->count(), 0);
    QCOMPARE(f.settings.flag(QStringLiteral("insurance.onlyCurrent")), std::optional<bool>(true));
    f.stack->goBack();

    // A fresh read of the file, as after a restart.
    SettingsStore reread(f.settings.filePath());
    QCOMPARE(reread.flag(QStringLiteral("insurance.onlyCurrent")), std::optional<bool>(true));
    auto *again = f.open(new InsuranceScreen(f.services(), {}));
    QVERIFY(again->onlyCurrentSwitch()->value());
    QCOMPARE(again->cards()->count(), 0);
}

void TestInsuranceScreens::cardLinesCopyAndDelete()
{
    RecordScreenFixture f;
    VehicleDraft noReg = vehicleDraft("Ford", "Fiesta");
    noReg.registration = QString();
    const QString car = await(f.repo.saveVehicle(noReg, {}));
    await(f.repo.saveInsurancePolicy(policyDraft(car, day(2026, 1, 1), day(2026, 12, 31)), std::nullopt));
    InsuranceDraft full = policyDraft(car, day(2025, 1, 1), day(2025, 12, 31));
    full.company = QStringLiteral("Full Cover");
    full.policyNumber = QStringLiteral("FC-7");
    full.claimsPhone = QStringLiteral("0800 123 456");
    full.claimsEmail = QStringLiteral("claims@full.example");
    full.claimsWebsite = QStringLiteral("full.example/claims");
    full.annualCostPence = 61250;
    full.notes = QStringLiteral("Excess <b>250</b>");
    await(f.repo.saveInsurancePolicy(full, std::nullopt));
    auto *screen = f.open(new InsuranceScreen(f.services(), {}));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Insurance"));

    RecordCard *bare = screen->card(0);
    QCOMPARE(bare->lines(), (QStringList{"Policy number: HM-1", "Comprehensive", "1 Jan 2026 to 31 Dec 2026"}));
    QVERIFY(bare->findChild<QLabel *>() != nullptr);
    bool vehicleShown = false;
    for (QLabel *label : bare->findChildren<QLabel *>())
        vehicleShown = vehicleShown || label->text() == QLatin1String("Ford Fiesta (No reg.)");
    QVERIFY(vehicleShown);

    RecordCard *card = screen->card(1);
    QCOMPARE(card->lines(), (QStringList{"Policy number: FC-7", "Comprehensive", "1 Jan 2025 to 31 Dec 2025",
                                         "0800 123 456", "claims@full.example", "full.example/claims",
                                         "Latest annual renewal cost: £612.50", "Excess <b>250</b>"}));
    QVERIFY(card->copyButton(3) && card->copyButton(4) && card->copyButton(5) && !card->copyButton(6));
    QTest::mouseClick(card->copyButton(4), Qt::LeftButton);
    QCOMPARE(f.clipboard.texts, QStringList{"claims@full.example"});
    QTRY_COMPARE(noticeText(screen), QStringLiteral("Copied claims@full.example"));

    screen->deleteRecord(1);
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    QCOMPARE(dialog->findChild<QLabel *>()->text(), QStringLiteral("Delete the Full Cover policy FC-7?"));
    answer("cancel");
    settle(*f.db);
    QCOMPARE(screen->cards()->count(), 2);
    screen->card(1)->setFocus();
    QTest::keyClick(screen->card(1), Qt::Key_Delete);
    answer("accept");
    settle(*f.db);
    QCOMPARE(screen->cards()->count(), 1);
    QCOMPARE(screen->card(0)->title(), QStringLiteral("Harbour Mutual"));
}

void TestInsuranceScreens::addWithoutVehiclesSaysSo()
{
    RecordScreenFixture f;
    auto *screen = f.open(new InsuranceScreen(f.services(), {}));
    QTest::keySequence(screen, QKeySequence::New);
    QTRY_COMPARE(noticeText(screen), QStringLiteral("Add a vehicle first, then add its insurance here."));
    QCOMPARE(f.stack->top(), screen);
}

void TestInsuranceScreens::untouchedSaveShowsEveryMessage()
{
    RecordScreenFixture f;
    await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt));
    QVERIFY(screen->showsForm());
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Add insurance policy"));
    QTRY_VERIFY(screen->vehicleBox()->hasFocus());
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    settle(*f.db);
    QCOMPARE(messages(screen), (QStringList{"Choose a vehicle", "Required", "Required", "Choose a type", "", "", "",
                                            "", ""}));
    QCOMPARE(screen->dateProblemShown(), QStringLiteral("Both dates are required"));
    QCOMPARE(noticeText(screen), QStringLiteral("Not saved - please check: Vehicle insured, Insurance company, "
                                                "Policy number, Insurance type, Policy start date"));
    QVERIFY(f.allRows(f.db->insurancePolicyRecords()).empty());
}

void TestInsuranceScreens::dates_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("problem");
    QTest::newRow("same day") << QDate(2026, 4, 1) << QDate(2026, 4, 1) << "";
    QTest::newRow("end the day before") << QDate(2026, 4, 1) << QDate(2026, 3, 31)
                                        << "The end date cannot be before the start date";
    QTest::newRow("no end") << QDate(2026, 4, 1) << QDate() << "Both dates are required";
}

void TestInsuranceScreens::dates()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, problem);
    RecordScreenFixture f;
    await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt));
    fillRequiredInsurance(screen);
    Q_EMIT screen->startField()->changed(start);
    Q_EMIT screen->endField()->changed(end.isValid() ? std::optional<QDate>(end) : std::nullopt);
    screen->submit();
    settle(*f.db);
    if (problem.isEmpty()) {
        QTRY_COMPARE(f.stack->top(), f.home);
        QCOMPARE(f.allRows(f.db->insurancePolicyRecords()).front().endDate, utcMidnight(end));
        return;
    }
    QCOMPARE(screen->dateProblemShown(), problem);
    QVERIFY(f.allRows(f.db->insurancePolicyRecords()).empty());
    // The keyboard goes to the date to mend, and the problem is said.
    QTRY_VERIFY(screen->endField()->hasFocus());
    QCOMPARE(announcementsOf(screen->findChild<QLabel *>("dateProblem")), 1);
    // Changing either date hides the line until the next Save, and takes it from the date.
    Q_EMIT screen->startField()->changed(start.addDays(-5));
    QCOMPARE(screen->dateProblemShown(), QString());
    QVERIFY(!screen->endField()->accessibleDescription().contains(problem));
}

void TestInsuranceScreens::cost_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<qint64>("pence"); // -1 for none
    QTest::newRow("9.5") << "9.5" << true << qint64(950);
    QTest::newRow("comma typed as point") << "12,25" << true << qint64(1225);
    QTest::newRow("blank") << "" << true << qint64(-1);
    QTest::newRow("lone point") << "." << false << qint64(0);
    QTest::newRow("leading point") << ".5" << false << qint64(0);
    QTest::newRow("trailing point") << "12." << false << qint64(0);
    QTest::newRow("ten digits") << "1234567890" << false << qint64(0);
}

void TestInsuranceScreens::cost()
{
    QFETCH(QString, typed);
    QFETCH(bool, saves);
    QFETCH(qint64, pence);
    RecordScreenFixture f;
    await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt));
    fillRequiredInsurance(screen);
    QTest::keyClicks(screen->costEdit(), typed);
    screen->submit();
    settle(*f.db);
    const std::vector<InsurancePolicyRecord> rows = f.allRows(f.db->insurancePolicyRecords());
    if (!saves) {
        QCOMPARE(screen->form().fields().at(7)->message(), QStringLiteral("Enter an amount in pounds, e.g. 612.50"));
        QVERIFY(rows.empty());
        return;
    }
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows.front().annualCostPence, pence < 0 ? std::optional<qint64>() : std::optional<qint64>(pence));
    auto *reopened = f.open(new InsuranceEditScreen(f.services(), rows.front()));
    QCOMPARE(reopened->appBar()->title(), QStringLiteral("Edit insurance policy"));
    QCOMPARE(reopened->costEdit()->text(), pence < 0 ? QString() : penceToPoundsText(pence));
}

void TestInsuranceScreens::costMessageNamesTheChosenCurrency_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("pounds") << "GBP" << "Enter an amount in pounds, e.g. 612.50";
    QTest::newRow("euros") << "EUR" << "Enter an amount in euros, e.g. 612.50";
    QTest::newRow("Swiss francs") << "CHF" << "Enter an amount in Swiss francs, e.g. 612.50";
    QTest::newRow("Norwegian kroner") << "NOK" << "Enter an amount in Norwegian kroner, e.g. 612.50";
}

void TestInsuranceScreens::costMessageNamesTheChosenCurrency()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    RecordScreenFixture f;
    f.preferences.currency.set(currencyFromCode(code));
    await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt));
    fillRequiredInsurance(screen);
    QTest::keyClicks(screen->costEdit(), QStringLiteral("12."));
    screen->submit();
    settle(*f.db);
    QCOMPARE(screen->form().fields().at(7)->message(), message);
    QVERIFY(f.allRows(f.db->insurancePolicyRecords()).empty());
}

void TestInsuranceScreens::phoneAndEmail()
{
    RecordScreenFixture f;
    await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt));
    fillRequiredInsurance(screen);
    // Letters cannot be typed; a pasted number keeps its digits.
    QTest::keyClicks(screen->phoneEdit(), QStringLiteral("12ab34"));
    QCOMPARE(screen->phoneEdit()->text(), QStringLiteral("1234"));
    screen->emailEdit()->setText(QStringLiteral("claims@example"));
    screen->submit();
    settle(*f.db);
    QCOMPARE(screen->form().fields().at(4)->message(), QStringLiteral("Enter a phone number"));
    QCOMPARE(screen->form().fields().at(5)->message(), QStringLiteral("Enter an email address"));

    screen->phoneEdit()->clear();
    screen->phoneEdit()->insert(QStringLiteral("Tel: +44 (0)800-12 3"));
    QCOMPARE(screen->phoneEdit()->text(), QStringLiteral(" +44 (0)800-12 3"));
    screen->emailEdit()->setText(QStringLiteral("  claims@example.com "));
    screen->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    const InsurancePolicyRecord saved = f.allRows(f.db->insurancePolicyRecords()).front();
    QCOMPARE(saved.claimsPhone, std::optional<QString>(QStringLiteral("+44 (0)800-12 3")));
    QCOMPARE(saved.claimsEmail, std::optional<QString>(QStringLiteral("claims@example.com")));
}

void TestInsuranceScreens::blankFieldsSaveAbsentAndDueDateFollows()
{
    RecordScreenFixture f;
    const QString car = await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt, car));
    QCOMPARE(screen->vehicleBox()->currentData().toString(), car);
    fillRequiredInsurance(screen);
    screen->companyEdit()->setText(QStringLiteral("  Harbour Mutual "));
    screen->phoneEdit()->setText(QStringLiteral("   "));
    screen->websiteEdit()->setText(QStringLiteral(" "));
    screen->notesEdit()->setPlainText(QStringLiteral(" \n "));
    QTest::keyClick(screen->numberEdit(), Qt::Key_Return);
    QTRY_COMPARE(f.stack->top(), f.home);
    const InsurancePolicyRecord saved = f.allRows(f.db->insurancePolicyRecords()).front();
    QCOMPARE(saved.company, QStringLiteral("Harbour Mutual"));
    QCOMPARE(saved.policyType, QStringLiteral("Comprehensive"));
    QCOMPARE(saved.startDate, day(2026, 4, 1));
    QCOMPARE(saved.claimsPhone, std::optional<QString>());
    QCOMPARE(saved.claimsEmail, std::optional<QString>());
    QCOMPARE(saved.claimsWebsite, std::optional<QString>());
    QCOMPARE(saved.notes, std::optional<QString>());
    QCOMPARE(f.row(f.db->vehicles(), car).insuranceDue, std::optional<QDateTime>(day(2027, 3, 31)));
}

void TestInsuranceScreens::missingVehicleMustBeChosen()
{
    RecordScreenFixture f;
    const QString gone = await(f.repo.saveVehicle(vehicleDraft("Audi", "A1"), {}));
    await(f.repo.saveVehicle(vehicleDraft("Ford", "Fiesta"), {}));
    await(f.repo.deleteVehicle(gone));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt, gone));
    QCOMPARE(comboTexts(screen->vehicleBox()), QStringList{"Ford Fiesta (AB12 CDE)"});
    QCOMPARE(screen->vehicleBox()->currentIndex(), -1);
    screen->submit();
    settle(*f.db);
    QCOMPARE(screen->form().fields().at(0)->message(), QStringLiteral("Choose a vehicle"));
}

void TestInsuranceScreens::unknownTypeIsOffered()
{
    RecordScreenFixture f;
    VehicleDraft sold = vehicleDraft("Ford", "Fiesta");
    sold.owned = false;
    const QString car = await(f.repo.saveVehicle(sold, {}));
    InsuranceDraft d = policyDraft(car, day(2026, 1, 1), day(2026, 12, 31));
    d.policyType = QStringLiteral("Laid up");
    const QString id = await(f.repo.saveInsurancePolicy(d, std::nullopt));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), f.row(f.db->insurancePolicyRecords(), id)));
    QCOMPARE(comboTexts(screen->vehicleBox()), QStringList{"Ford Fiesta (AB12 CDE) - not owned"});
    QCOMPARE(comboTexts(screen->typeBox()),
             (QStringList{"Third Party", "Third Party Fire & Theft", "Comprehensive", "Laid up"}));
    QCOMPARE(screen->typeBox()->currentText(), QStringLiteral("Laid up"));
    screen->notesEdit()->setPlainText(QStringLiteral("changed"));
    screen->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    QCOMPARE(f.row(f.db->insurancePolicyRecords(), id).policyType, QStringLiteral("Laid up"));
}

void TestInsuranceScreens::noVehiclesNoForm()
{
    RecordScreenFixture f;
    auto *screen = new InsuranceEditScreen(f.services(), std::nullopt);
    f.stack->push(screen);
    QVERIFY(!screen->showsForm());
    settle(*f.db);
    QCOMPARE(screen->placeholderText(), QStringLiteral("Add a vehicle first, then add its insurance here."));
    QVERIFY(!screen->saveButton()->isVisibleTo(screen));
    QTest::keySequence(screen, QKeySequence::Save);
    settle(*f.db);
    QCOMPARE(noticeText(screen), QString());
}

void TestInsuranceScreens::openForVehicle_data()
{
    QTest::addColumn<QString>("policies"); // company:start:end, today is 14 Mar 2026
    QTest::addColumn<QString>("opened");   // the company, or "" for a new policy
    QTest::newRow("expired and next month") << "Old:2025-03-01:2026-02-28 Next:2026-04-01:2027-03-31" << "Next";
    QTest::newRow("current and a recorded renewal")
        << "Now:2025-06-01:2026-05-31 Renewal:2026-06-01:2027-05-31" << "Renewal";
    QTest::newRow("only expired") << "A:2023-01-01:2023-12-31 B:2024-01-01:2024-12-31" << "B";
    QTest::newRow("none") << "" << "";
}

void TestInsuranceScreens::openForVehicle()
{
    QFETCH(QString, policies);
    QFETCH(QString, opened);
    RecordScreenFixture f;
    f.clock.setLocalToday(QDate(2026, 3, 14));
    VehicleDraft d = vehicleDraft("Ford", "Fiesta");
    d.insuranceDue = day(2026, 9, 9);
    const QString car = await(f.repo.saveVehicle(d, {}));
    for (const QString &entry : policies.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u':');
        InsuranceDraft p = policyDraft(car, utcMidnight(QDate::fromString(parts[1], Qt::ISODate)),
                                       utcMidnight(QDate::fromString(parts[2], Qt::ISODate)));
        p.company = parts[0];
        await(f.repo.saveInsurancePolicy(p, std::nullopt));
    }
    const QDateTime due = f.row(f.db->vehicles(), car).insuranceDue.value_or(QDateTime());

    QFuture<void> done = openInsuranceForVehicle(f.services(), f.home, car);
    InsuranceEditScreen *screen = nullptr;
    QTRY_VERIFY((screen = f.top<InsuranceEditScreen>()));
    settle(*f.db);
    QVERIFY(!done.isFinished());
    if (opened.isEmpty()) {
        QTRY_COMPARE(noticeText(f.home), QStringLiteral("No insurance policy recorded for this vehicle yet - add one."));
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Add insurance policy"));
        QCOMPARE(screen->vehicleBox()->currentData().toString(), car);
        QCOMPARE(screen->endField()->value(), std::optional<QDate>(QDate(2026, 9, 9)));
        QCOMPARE(screen->startField()->value(), std::optional<QDate>());
    } else {
        QCOMPARE(screen->companyEdit()->text(), opened);
        QCOMPARE(screen->endField()->value(), std::optional<QDate>(due.toUTC().date()));
    }
    f.stack->goBack();
    QTRY_VERIFY(done.isFinished());
}

QTEST_MAIN(TestInsuranceScreens)
#include "tst_insurance_screens.moc"
