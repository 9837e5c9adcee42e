/*
 * Checks that every text field on every form applies its capitalisation rule, driven by one table
 * of rows (form, field label, rule, typed text, expected text). The first test opens each form,
 * collects every writable text field by the name it is heard by, and compares "label: rule" pairs
 * against the table, so table and form must match one to one. The second types each row's text key
 * by key into its field, compares the shown text, and, for forms that can save, saves and reads
 * the stored value back. `open` is the one place that knows how to build, fill, save and read each
 * form.
 */
#include "support/insurance_form.h"
#include "support/record_screen_fixture.h"
#include "support/sample_records.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/date_field.h"
#include "ui/records/breakdown_cover_edit_screen.h"
#include "ui/records/garage_edit_screen.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/records/location_edit_screen.h"
#include "ui/settings/feedback_screen.h"
#include "ui/settings/type_list_screen.h"
#include "ui/settings/vehicle_makes_screen.h"
#include "ui/vehicles/document_details_dialog.h"
#include "ui/vehicles/fuel_record_dialog.h"
#include "ui/vehicles/service_record_dialog.h"
#include "ui/vehicles/vehicle_edit_screen.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace peld;
using namespace peld::test;

namespace {

// The rule of every text field of every form, and what typing gives. "as typed" is a
// field whose letters stay as the owner types them; "formatter" is one whose own input
// filter shapes the text (the registration), not the capitals helper.
struct Row {
    // Key that `open` dispatches on and that groups rows into one data row of the first test.
    const char *form;
    // Must equal the field's accessible name, or that of an ancestor, exactly as `labelOf` returns
    // it.
    const char *label;
    const char *rule;
    // A '\n' here is typed as a Return key press, so multi-line fields get real line breaks.
    const char *typed;
    const char *shown;
};

// Order of first appearance of each form decides the order of the first test's rows; a form with
// no row here is never opened.
const Row rows[] = {
    {"vehicle", "Registration", "formatter", "ab12 cde", "AB12 CDE"},
    {"vehicle", "Model", "words", "focus estate", "Focus Estate"},
    {"vehicle", "Gen/Variant/Trim/Edition/Engine", "as typed", "mk7 gti", "mk7 gti"},
    {"vehicle", "Year manufactured", "as typed", "2019", "2019"},
    {"vehicle", "VIN", "all", "wvwzzz1kzaw000001", "WVWZZZ1KZAW000001"},
    {"vehicle", "Colour", "words", "pearl white", "Pearl White"},
    {"vehicle", "Tyre size front", "all", "205/55 r16", "205/55 R16"},
    {"vehicle", "Tyre size rear", "all", "225/45 zr17", "225/45 ZR17"},
    {"vehicle", "Tyre pressure front", "as typed", "32", "32"},
    {"vehicle", "Tyre pressure rear", "as typed", "33", "33"},
    {"vehicle", "Purchase price", "as typed", "12500", "12500"},
    {"vehicle", "Sale price", "as typed", "9000", "9000"},
    {"vehicle", "Engine capacity (cc)", "as typed", "1998", "1998"},
    {"vehicle", "Service due at mileage (miles)", "as typed", "42000", "42000"},
    {"service", "Mileage (miles)", "as typed", "42000", "42000"},
    {"service", "Cost (£)", "as typed", "120", "120"},
    {"service", "Notes", "sentences", "oil changed. filter too", "Oil changed. Filter too"},
    {"fuel", "Mileage (odometer, miles)", "as typed", "42000", "42000"},
    {"fuel", "Quantity (L)", "as typed", "40", "40"},
    {"fuel", "Total cost (£)", "as typed", "60", "60"},
    {"fuel", "Station", "words", "kwik fuel leeds", "Kwik Fuel Leeds"},
    {"document", "Title", "sentences", "v5c logbook. new keeper", "V5c logbook. New keeper"},
    {"insurance", "Insurance company", "words", "admiral direct", "Admiral Direct"},
    {"insurance", "Policy number", "all", "m1234567", "M1234567"},
    {"insurance", "Claims phone number", "as typed", "0113 496 0000", "0113 496 0000"},
    {"insurance", "Claims email", "as typed", "claims@example.com", "claims@example.com"},
    {"insurance", "Claims website", "as typed", "example.com/claims", "example.com/claims"},
    {"insurance", "Latest annual renewal cost", "as typed", "612.50", "612.50"},
    {"insurance", "Notes", "sentences", "no claims. named driver", "No claims. Named driver"},
    {"breakdown", "Service provider", "words", "rac", "Rac"},
    {"breakdown", "Membership number", "all", "m1234567", "M1234567"},
    {"breakdown", "Breakdown emergency contact number", "as typed", "0800 828 282", "0800 828 282"},
    {"garage", "Garage / workshop name", "words", "kwik fit leeds", "Kwik Fit Leeds"},
    {"garage", "Phone", "as typed", "0113 496 0001", "0113 496 0001"},
    {"garage", "Email", "as typed", "ann@example.com", "ann@example.com"},
    {"garage", "Address", "words", "1 mill lane\nleeds", "1 Mill Lane\nLeeds"},
    {"garage", "Website", "as typed", "example.com", "example.com"},
    {"garage", "Notes", "sentences", "ask for bob. closed sundays", "Ask for bob. Closed sundays"},
    {"location", "Name", "words", "mum's garage", "Mum's Garage"},
    {"location", "Postcode", "all", "ls1 4ap", "LS1 4AP"},
    {"location", "Road / site name", "words", "mill lane", "Mill Lane"},
    {"location", "Notes", "sentences", "gate code 1234. space 5", "Gate code 1234. Space 5"},
    {"vehicle types", "New vehicle type", "words", "quad bike", "Quad Bike"},
    {"location types", "New location type", "words", "lock up", "Lock Up"},
    {"makes", "Make", "words", "de tomaso", "De Tomaso"},
    {"feedback", "Details", "sentences", "it froze. twice", "It froze. Twice"},
    {"feedback", "Your email for a reply (optional)", "as typed", "ann@example.com", "ann@example.com"},
};

QString ruleName(const QWidget *edit)
{
    // Having no rule maps to "as typed"; that is why "formatter" rows are compared as "as typed"
    // in the first test.
    const std::optional<Capitals> rule = capitalsAsTyped(edit);
    if (!rule)
        return QStringLiteral("as typed");
    switch (*rule) {
    case Capitals::words: return QStringLiteral("words");
    case Capitals::sentences: return QStringLiteral("sentences");
    case Capitals::all: return QStringLiteral("all");
    }
    // Reached only if the enum holds a value the switch does not name; the empty result then
    // matches no row.
    return {};
}

// Only writable single- and multi-line edits count; read-only edits and every other widget type
// are skipped.
bool typedInto(const QWidget *edit)
{
    if (auto *line = qobject_cast<const QLineEdit *>(edit))
        return !line->isReadOnly();
    if (auto *lines = qobject_cast<const QPlainTextEdit *>(edit))
        return !lines->isReadOnly();
    return false;
}

// The name a field is heard by: its own, or that of the editor it is a part of.
QString labelOf(const QWidget *edit)
{
    // Walks up the parent chain, so an edit inside a composite editor takes the editor's name;
    // empty if no widget up to the top has one.
    for (const QWidget *w = edit; w; w = w->parentWidget()) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
    }
    return {};
}

// Every field of `form` the owner types into, with its label: a drop-down's own text, a
// date field's or a number box's are not.
QList<std::pair<QString, QWidget *>> textFields(QWidget *form)
{
    QList<std::pair<QString, QWidget *>> fields;
    // findChildren is recursive, so inner edits of composite widgets are found too and must be
    // filtered out below.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!typedInto(w))
            continue;
        // Only the direct parent is checked: the line edit a combo box or spin box owns is
        // skipped, while a plain edit nested deeper is kept.
        if (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        fields.append({labelOf(w), w});
    }
    return fields;
}

QWidget *textField(QWidget *form, const QString &label)
{
    // The first field whose label matches exactly wins; null when none does, which the typing test
    // reports with the label.
    for (const auto &[name, edit] : textFields(form)) {
        if (name == label)
            return edit;
    }
    return nullptr;
}

QString textOf(const QWidget *edit)
{
    if (auto *line = qobject_cast<const QLineEdit *>(edit))
        return line->text();
    // Expects a widget from `textFields`, which is always one of these two types.
    return qobject_cast<const QPlainTextEdit *>(edit)->toPlainText();
}

void clear(QWidget *edit)
{
    // Empties the field first so prefilled text, including what `fillRequired` just wrote, does
    // not prefix the typed letters.
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->clear();
    else
        qobject_cast<QPlainTextEdit *>(edit)->clear();
}

// One form on the fixture's window: how to open it, fill what it requires and save it,
// and what the records file then holds for a field (nothing for a form that keeps no
// record of its own).
struct OpenForm {
    // Stays null for a form name `open` does not know, which the tests' QVERIFY then catches.
    QWidget *widget = nullptr;
    // Defaults to a no-op so the typing test can call it for every form.
    std::function<void()> fillRequired = [] {};
    // Left empty for forms the typing test checks only on screen; it then returns before saving.
    std::function<void()> save;
    // Label to stored value; with several stored records `insert` overwrites, so the last one read
    // wins.
    std::function<QMap<QString, QString>()> stored;
};

// An absent optional becomes an empty string, so a field left blank compares as "".
QString text(const std::optional<QString> &value) { return value.value_or(QString()); }

// Builds the named form on the fixture's window and wires its helpers; screens go through
// `f.open`, dialogs are parented to the window and shown directly.
OpenForm open(RecordScreenFixture &f, const QString &form)
{
    OpenForm o;
    if (form == QLatin1String("vehicle")) {
        o.widget = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    } else if (form == QLatin1String("service")) {
        auto *dialog = new ServiceRecordDialog(f.services(), &f.window);
        dialog->show();
        o.widget = dialog;
    } else if (form == QLatin1String("fuel")) {
        // The fuel dialog is built for an existing vehicle, so one is saved first and its row
        // fetched by the returned id.
        const QString id = await(f.repo.saveVehicle(vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")), {}));
        auto *dialog = new FuelRecordDialog(f.services(), f.row(f.db->vehicles(), id), &f.window);
        dialog->show();
        o.widget = dialog;
    } else if (form == QLatin1String("document")) {
        auto *dialog = new DocumentDetailsDialog(QStringLiteral("Document details"), QString(), QString(), &f.window);
        dialog->show();
        o.widget = dialog;
        o.save = [dialog] { dialog->save(); };
        // Reads the dialog's own details rather than the database; without details the map is
        // empty and the lookup gives "".
        o.stored = [dialog] {
            QMap<QString, QString> values;
            if (dialog->details())
                values.insert(QStringLiteral("Title"), dialog->details()->title.value_or(QString()));
            return values;
        };
    } else if (form == QLatin1String("insurance")) {
        // A vehicle is saved before the insurance screen is built; its id is not used here.
        await(f.repo.saveVehicle(vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Fiesta")), {}));
        auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt));
        o.widget = screen;
        o.fillRequired = [screen] { fillRequiredInsurance(screen); };
        o.save = [screen] { screen->submit(); };
        // Captures the fixture by reference; valid because the returned form is only used while
        // `f` is alive in the same test.
        o.stored = [&f] {
            QMap<QString, QString> values;
            for (const InsurancePolicyRecord &p : f.allRows(f.db->insurancePolicyRecords())) {
                values.insert(QStringLiteral("Insurance company"), p.company);
                values.insert(QStringLiteral("Policy number"), p.policyNumber);
                values.insert(QStringLiteral("Claims phone number"), text(p.claimsPhone));
                values.insert(QStringLiteral("Claims email"), text(p.claimsEmail));
                values.insert(QStringLiteral("Claims website"), text(p.claimsWebsite));
                values.insert(QStringLiteral("Notes"), text(p.notes));
                // Stored in pence and shown as pounds with two decimals: 61250 pence gives 612.50,
                // matching the row's typed text.
                if (p.annualCostPence)
                    values.insert(QStringLiteral("Latest annual renewal cost"),
                                  QString::number(double(*p.annualCostPence) / 100, 'f', 2));
            }
            return values;
        };
    } else if (form == QLatin1String("breakdown")) {
        auto *screen = f.open(new BreakdownCoverEditScreen(f.services(), std::nullopt));
        o.widget = screen;
        o.fillRequired = [screen] {
            screen->providerEdit()->setText(QStringLiteral("Green Flag"));
            screen->memberEdit()->setText(QStringLiteral("GF123"));
            screen->phoneEdit()->setText(QStringLiteral("0800 051 0636"));
            screen->chips().front()->click();
            // The renewal date is set by emitting the field's change signal with a date instead of
            // typing into it.
            Q_EMIT screen->renewalField()->changed(QDate(2026, 10, 1));
        };
        o.save = [screen] { screen->submit(); };
        o.stored = [&f] {
            QMap<QString, QString> values;
            for (const BreakdownCover &c : f.allRows(f.db->breakdownCovers())) {
                values.insert(QStringLiteral("Service provider"), c.provider);
                values.insert(QStringLiteral("Membership number"), c.membershipNumber);
                values.insert(QStringLiteral("Breakdown emergency contact number"), c.emergencyPhone);
            }
            return values;
        };
    } else if (form == QLatin1String("garage")) {
        auto *screen = f.open(new GarageEditScreen(f.services(), std::nullopt));
        o.widget = screen;
        o.fillRequired = [screen] { screen->nameEdit()->setText(QStringLiteral("Quick Fit")); };
        o.save = [screen] { screen->submit(); };
        o.stored = [&f] {
            QMap<QString, QString> values;
            for (const Garage &g : f.allRows(f.db->garages())) {
                values.insert(QStringLiteral("Garage / workshop name"), g.name);
                values.insert(QStringLiteral("Phone"), text(g.phone));
                values.insert(QStringLiteral("Email"), text(g.email));
                values.insert(QStringLiteral("Address"), text(g.address));
                values.insert(QStringLiteral("Website"), text(g.website));
                values.insert(QStringLiteral("Notes"), text(g.notes));
            }
            return values;
        };
    } else if (form == QLatin1String("location")) {
        auto *screen = f.open(new LocationEditScreen(f.services(), std::nullopt));
        o.widget = screen;
        o.fillRequired = [screen] {
            screen->nameEdit()->setText(QStringLiteral("Barn"));
            // Picks the first type so the required type choice is filled.
            screen->typeChoice()->setCurrentIndex(0);
        };
        o.save = [screen] { screen->submit(); };
        o.stored = [&f] {
            QMap<QString, QString> values;
            for (const StorageLocation &l : f.allRows(f.db->storageLocations())) {
                values.insert(QStringLiteral("Name"), l.name);
                values.insert(QStringLiteral("Postcode"), text(l.postcode));
                values.insert(QStringLiteral("Road / site name"), text(l.roadName));
                values.insert(QStringLiteral("Notes"), text(l.notes));
            }
            return values;
        };
    } else if (form == QLatin1String("vehicle types") || form == QLatin1String("location types")) {
        const bool vehicles = form == QLatin1String("vehicle types");
        // Both type screens share this path through the common TypeListService base, chosen by the
        // form name.
        TypeListService &list = vehicles ? static_cast<TypeListService &>(f.live.vehicleTypes)
                                         : static_cast<TypeListService &>(f.live.locationTypes);
        QWidget *screen = vehicles ? static_cast<QWidget *>(new VehicleTypesScreen(f.live.vehicleTypes, f.repo))
                                   : new LocationTypesScreen(f.live.locationTypes, f.repo);
        o.widget = f.open(screen);
        // Saving means pressing the screen's "add" button, which adds the typed name to the list.
        o.save = [screen] { screen->findChild<QPushButton *>(QStringLiteral("add"))->click(); };
        // Reads the live list's custom names; with several, the last one inserted is kept.
        o.stored = [&list, vehicles] {
            QMap<QString, QString> values;
            for (const QString &name : list.custom())
                values.insert(vehicles ? QStringLiteral("New vehicle type") : QStringLiteral("New location type"), name);
            return values;
        };
    } else if (form == QLatin1String("makes")) {
        o.widget = f.open(new VehicleMakesScreen(f.live.vehicleMakes, f.live.vehicleTypes));
    } else if (form == QLatin1String("feedback")) {
        // The URL handler passed in always reports success.
        o.widget = f.open(new FeedbackScreen(f.clock, [](const QUrl &) { return true; }));
    }
    return o;
}

QStringList formNames()
{
    // Collects each form once in first-seen order; the table gives twelve names.
    QStringList names;
    for (const Row &row : rows) {
        if (!names.contains(QLatin1String(row.form)))
            names.append(QLatin1String(row.form));
    }
    return names;
}

} // namespace

class TestFormCapitals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTextFieldHasItsRule_data();
    void everyTextFieldHasItsRule();
    void typedLettersReachTheRecord_data();
    void typedLettersReachTheRecord();
};

// One data row per form, named after the form.
void TestFormCapitals::everyTextFieldHasItsRule_data()
{
    QTest::addColumn<QString>("form");
    for (const QString &form : formNames())
        QTest::newRow(qPrintable(form)) << form;
}

// Each form is asked for its text fields: every one is in the table with the rule it
// follows, so a field added to a form without a rule cannot go unnoticed.
void TestFormCapitals::everyTextFieldHasItsRule()
{
    QFETCH(QString, form);
    RecordScreenFixture f;
    const OpenForm o = open(f, form);
    QVERIFY(o.widget);
    QStringList expected;
    for (const Row &row : rows) {
        if (form == QLatin1String(row.form)) {
            // A field shaped by its own formatter has no capitals rule, so `ruleName` reports "as
            // typed" for it.
            const QString rule = QLatin1String(row.rule) == QLatin1String("formatter") ? QStringLiteral("as typed")
                                                                                       : QLatin1String(row.rule);
            expected << QString::fromUtf8(row.label) + QStringLiteral(": ") + rule;
        }
    }
    QStringList found;
    for (const auto &[label, edit] : textFields(o.widget))
        found << label + QStringLiteral(": ") + ruleName(edit);
    // Both lists are sorted because findChildren order need not match table order; duplicates
    // still have to match in count.
    expected.sort();
    found.sort();
    // On failure the message lists what the form actually has, to compare against the table.
    QVERIFY2(found == expected, qPrintable(QStringLiteral("found ") + found.join(QStringLiteral(", "))));
}

void TestFormCapitals::typedLettersReachTheRecord_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // One data row per table row, named "form: label"; labels are read as UTF-8 because some
    // contain "£".
    for (const Row &row : rows) {
        QTest::addRow("%s: %s", row.form, row.label)
            << QString::fromLatin1(row.form) << QString::fromUtf8(row.label) << QString::fromUtf8(row.typed)
            << QString::fromUtf8(row.shown);
    }
}

// Typed key by key as the owner does, the field shows the rule's capitals, and the saved
// record holds what was shown.
void TestFormCapitals::typedLettersReachTheRecord()
{
    QFETCH(QString, form);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    RecordScreenFixture f;
    const OpenForm o = open(f, form);
    QVERIFY(o.widget);
    // Called before the field lookup so a later save has its required fields; for the garage it
    // writes the very field that is then cleared.
    o.fillRequired();
    QWidget *edit = textField(o.widget, label);
    QVERIFY2(edit, qPrintable(label));
    clear(edit);
    // Key clicks go to the focused widget, so the edit takes focus before typing.
    edit->setFocus();
    // "1 mill lane\nleeds" becomes "1 mill lane", Return, "leeds", and must show as "1 Mill
    // Lane\nLeeds".
    const QStringList lines = typed.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, lines.at(i));
    }
    QCOMPARE(textOf(edit), shown);
    // Vehicle, service, fuel, makes and feedback have no save and end after the on-screen check.
    if (!o.save)
        return;
    o.save();
    // `settle` runs on the fixture's database after saving and before the stored value is read
    // back.
    settle(*f.db);
    // Retries until the stored value matches or the wait runs out; a label with no stored value
    // reads as "".
    QTRY_COMPARE(o.stored().value(label), shown);
}

QTEST_MAIN(TestFormCapitals)
#include "tst_form_capitals.moc"
