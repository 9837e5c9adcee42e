// Record text of any length and direction (a word pasted by mistake, line breaks, an
// override left open, Arabic or Hebrew names from another device) keeps to its place on
// every screen that shows it, and never turns PELD's own words around.
#include "reports/report_builder.h"
#include "support/hostile_text.h"
#include "support/record_text_check.h"
#include "support/vehicle_files_fixture.h"
#include "ui/common/choice_box.h"
#include "ui/common/due_shade.h"
#include "ui/common/elided_label.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"
#include "ui/kit/card_list.h"
#include "ui/records/garage_screen.h"
#include "ui/records/insurance_screen.h"
#include "ui/records/location_edit_screen.h"
#include "ui/kit/record_card.h"
#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/service_record_dialog.h"
#include "ui/reminders/reminder_list_model.h"
#include "ui/reminders/reminder_row_delegate.h"
#include "ui/reminders/reminders_screen.h"
#include "ui/reports/report_preview.h"
#include "ui/reports/report_table.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sale_pack_screen.h"
#include "ui/vehicles/document_section.h"
#include "ui/vehicles/fuel_section.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QScreen>
#include <QToolTip>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

using namespace peld;
using namespace peld::test;

namespace {

// The widgets of `window` that reach past their place: the window, or across, the view
// they scroll in (up and down is what a view is for).
QStringList outOfPlace(QWidget *window)
{
    QStringList problems;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->isWindow() || !w->isVisibleTo(window) || w->width() <= 0)
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        QRect place = window->rect();
        bool across = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            if (area && area->viewport() == p) {
                place = QRect(p->mapTo(window, QPoint(0, 0)), p->size());
                across = true;
                break;
            }
        }
        const bool inside = across ? r.left() >= place.left() && r.right() <= place.right() : place.contains(r);
        if (!inside)
            problems << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 is outside %7,%8 %9x%10")
                            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                            .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
    }
    return problems;
}

void settleLayouts()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// `window` at `width`, not widened by what it shows, and everything in it in its place.
void expectInPlace(QWidget *window, int width, int height = 800)
{
    window->resize(width, height);
    settleLayouts();
    QCOMPARE(window->width(), width);
    const QStringList problems = outOfPlace(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QString spokenName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// An open drop-down's list stays inside the window of its box.
void expectPopupInWindow(QComboBox *box)
{
    QVERIFY(box->count() > 0);
    box->showPopup();
    QWidget *popup = box->view()->window();
    QTRY_VERIFY(popup->isVisible());
    const QRect host(box->window()->mapToGlobal(QPoint(0, 0)), box->window()->size());
    const QRect list = popup->geometry();
    box->hidePopup();
    QVERIFY2(host.contains(list), qPrintable(QStringLiteral("list %1,%2 %3x%4 past the window %5,%6 %7x%8")
                                                 .arg(list.x()).arg(list.y()).arg(list.width()).arg(list.height())
                                                 .arg(host.x()).arg(host.y()).arg(host.width()).arg(host.height())));
}

// The first and last columns of `widget` that hold ink, drawn on white.
std::pair<int, int> inkColumns(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

class TestLongRecordText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isolatedKeepsTheWordsAround_data() { addTextRows(); }
    void isolatedKeepsTheWordsAround();
    void breakableTextOnlyTouchesLongWords_data();
    void breakableTextOnlyTouchesLongWords();
    void vehicleDetailRows_data() { addTextRows(); }
    void vehicleDetailRows();
    void vehicleListRow_data() { addTextRows(); }
    void vehicleListRow();
    void remindersRow_data() { addTextRows(); }
    void remindersRow();
    void cards_data() { addTextRows(); }
    void cards();
    void roadChips_data() { addTextRows(); }
    void roadChips();
    void choices_data() { addTextRows(); }
    void choices();
    void reportsScreen_data() { addTextRows(); }
    void reportsScreen();
    void confirmations_data() { addTextRows(); }
    void confirmations();
    void recordTextBesidePeldsWords_data() { addTextRows(); }
    void recordTextBesidePeldsWords();
    void rightToLeftKeepsThePlaces_data() { addTextRows(); }
    void rightToLeftKeepsThePlaces();
    void toolTipsFitTheScreen_data() { addTextRows(); }
    void toolTipsFitTheScreen();
};

void TestLongRecordText::isolatedKeepsTheWordsAround()
{
    QFETCH(QString, text);
    const QString own = QStringLiteral("due in 10 days");
    QVERIFY(readsLeftToRight(isolated(text) + QStringLiteral("  -  ") + own, own));
    // Unisolated, an override left open turns them round: what the check above catches.
    if (text.startsWith(rightToLeftOverride))
        QVERIFY(!readsLeftToRight(text + QStringLiteral("  -  ") + own, own));
    // Its own closing marks and isolates cannot end the isolate early.
    const QString hostile = QString(QChar(0x2069)) + QChar(0x2067) + text;
    QVERIFY(readsLeftToRight(isolated(hostile) + QStringLiteral(" 2019"), QStringLiteral("2019")));
    QCOMPARE(isolated(QStringLiteral("Ford Focus")), QStringLiteral("Ford Focus"));
    QCOMPARE(isolated(text).startsWith(QChar(0x2068)), rightToLeft(text));
}

void TestLongRecordText::breakableTextOnlyTouchesLongWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("breaks");
    QTest::newRow("short words") << QStringLiteral("Comprehensive cover with windscreen") << false;
    QTest::newRow("long word") << longWord << true;
    QTest::newRow("long word in a sentence") << (QStringLiteral("See ") + longWord + QStringLiteral(" now")) << true;
    QTest::newRow("accented long word") << QStringLiteral("e\u0301").repeated(40) << true;
}

void TestLongRecordText::breakableTextOnlyTouchesLongWords()
{
    QFETCH(QString, text);
    QFETCH(bool, breaks);
    const QString shown = breakableText(text);
    QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
    QCOMPARE(shown != text, breaks);
    // Never between a letter and its accent.
    QVERIFY(!shown.contains(QStringLiteral("\u200B\u0301")));

    QLabel label;
    setWrappingText(&label, text);
    QCOMPARE(wrappedText(&label), text);
    QCOMPARE(spokenName(&label), text);
    // A wrapping label can be as narrow as a few characters whatever the text.
    QVERIFY(label.minimumSizeHint().width() < 200);
}

void TestLongRecordText::vehicleDetailRows()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    VehicleDraft d = vehicleDraft(text, text);
    d.registration = text;
    d.colour = text;
    d.motDue = day(2026, 3, 24);
    d.serviceDue = day(2026, 3, 1);
    const QString id = await(f.repo.saveVehicle(d, std::nullopt));
    ServiceRecordDraft record;
    record.date = day(2026, 2, 1);
    record.garage = text;
    record.notes = text;
    await(f.repo.addServiceRecord(id, record));
    auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
    settle(*f.db);
    for (const auto &[width, height] : {std::pair{600, 800}, std::pair{1400, 900}}) {
        expectInPlace(&f.window, width, height);
        for (const QString &key : {QStringLiteral("registration"), QStringLiteral("colour")}) {
            QLabel *value = detail->value(key);
            QVERIFY(value);
            QCOMPARE(spokenName(value), text.trimmed());
            QVERIFY(value->width() <= detail->width());
        }
        // The floating button covers no value on the first view.
        QWidget *add = detail->findChild<QWidget *>(QStringLiteral("addServiceRecord"));
        QVERIFY(add && add->isVisible());
        const QRect button(add->mapTo(&f.window, QPoint(0, 0)), add->size());
        for (QLabel *value : detail->findChildren<QLabel *>()) {
            if (!value->objectName().startsWith(QStringLiteral("value")) || !value->isVisibleTo(&f.window))
                continue;
            // What shows of it: the page's view clips the rest.
            const QRect seen = value->visibleRegion().boundingRect();
            if (seen.isEmpty())
                continue;
            const QRect shown(value->mapTo(&f.window, seen.topLeft()), seen.size());
            QVERIFY2(!button.intersects(shown), qPrintable(value->objectName()));
        }
    }
}

void TestLongRecordText::vehicleListRow()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    VehicleDraft d = vehicleDraft(text, QStringLiteral("Focus"));
    d.registration = text;
    d.owned = false;
    const QString id = await(f.repo.saveVehicle(d, std::nullopt));
    auto *list = f.open(new VehicleListScreen(f.services(), {}));
    list->ownedOnlyBox()->click();
    QTRY_VERIFY(list->row(id));
    VehicleRow *row = list->row(id);
    expectInPlace(&f.window, 600);
    // One line high, whatever line breaks the make holds.
    QCOMPARE(row->title()->sizeHint().height(), row->title()->fontMetrics().height());
    // The year reads 2019 after any registration.
    auto *subtitleLabel = row->findChild<ElidedLabel *>(QStringLiteral("vehicleSubtitle"));
    const QString subtitle = subtitleLabel->text();
    QVERIFY2(readsLeftToRight(subtitle, QStringLiteral("2019")), qPrintable(subtitle));
    QVERIFY(readsLeftToRight(row->title()->text(), QStringLiteral("Focus")));
    // PELD's own words stay whole where the registration is cut.
    const QString own = QStringLiteral(" • 2019 • Not owned");
    QVERIFY2(subtitleLabel->shownText().endsWith(own), qPrintable(subtitleLabel->shownText()));
    QVERIFY(readsLeftToRight(subtitleLabel->shownText(), own));
    expectInPlace(&f.window, 1400);
    QVERIFY2(subtitleLabel->shownText().endsWith(own), qPrintable(subtitleLabel->shownText()));
}

void TestLongRecordText::remindersRow()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    VehicleDraft d = vehicleDraft(text, text);
    d.motDue = day(2026, 3, 24);
    await(f.repo.saveVehicle(d, std::nullopt));
    auto *screen = f.open(new RemindersScreen(f.repo, {}, f.clock));
    QTRY_COMPARE(screen->model()->rowCount(), 1);
    const QModelIndex row = screen->model()->index(0);
    const QString own = QStringLiteral("due in 10 days");
    const QString subtitle = row.data(ReminderListModel::subtitleRole).toString();
    QVERIFY2(readsLeftToRight(subtitle, own), qPrintable(subtitle));
    QVERIFY(readsLeftToRight(row.data(Qt::AccessibleTextRole).toString(),
                             own + QStringLiteral(", due soon, 24 Mar 2026")));
    // Narrow, the name is cut and when it is due stays whole, in its order.
    const QFontMetrics metrics(QApplication::font());
    for (const int width : {160, 260, 600}) {
        const QString shown = ReminderRowDelegate::shownSubtitle(row, metrics, width);
        QVERIFY2(shown.endsWith(own), qPrintable(shown));
        QVERIFY(readsLeftToRight(shown, own));
        QVERIFY(metrics.horizontalAdvance(shown) <= width || metrics.horizontalAdvance(own) > width - 40);
    }
    expectInPlace(&f.window, 600);
}

void TestLongRecordText::cards()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    GarageDraft garage;
    garage.name = text;
    garage.phone = text;
    garage.notes = text;
    await(f.repo.saveGarage(garage, std::nullopt));
    VehicleDraft d = vehicleDraft(text, text);
    d.registration = text;
    const QString vehicleId = await(f.repo.saveVehicle(d, std::nullopt));
    InsuranceDraft policy;
    policy.vehicleId = vehicleId;
    policy.company = text;
    policy.policyNumber = text;
    policy.policyType = QStringLiteral("Comprehensive");
    policy.startDate = day(2026, 1, 1);
    policy.endDate = day(2027, 1, 1);
    policy.notes = text;
    await(f.repo.saveInsurancePolicy(policy, std::nullopt));

    auto *garages = f.open(new GarageScreen(f.services()));
    QTRY_COMPARE(garages->cards()->count(), 1);
    QCOMPARE(garages->card(0)->title(), text);
    expectInPlace(&f.window, 600);
    expectInPlace(&f.window, 1400);
    auto *insurance = f.open(new InsuranceScreen(f.services(), {}));
    QTRY_COMPARE(insurance->cards()->count(), 1);
    RecordCard *card = insurance->card(0);
    expectInPlace(&f.window, 600);
    // Every line of the card within the card, none cut at its top or bottom.
    for (QLabel *line : card->findChildren<QLabel *>()) {
        if (!line->isVisibleTo(card) || line->text().isEmpty())
            continue;
        const QRect r(line->mapTo(card, QPoint(0, 0)), line->size());
        QVERIFY2(card->rect().contains(r), qPrintable(wrappedText(line)));
        if (line->wordWrap())
            QVERIFY2(line->height() >= line->heightForWidth(line->width()), qPrintable(wrappedText(line)));
    }
    QVERIFY(readsLeftToRight(card->lines().front(), QStringLiteral("Policy number: ")) || rightToLeft(text));
    QVERIFY(card->lines().front().startsWith(QStringLiteral("Policy number: ")));
    expectInPlace(&f.window, 1400);
}

void TestLongRecordText::roadChips()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    for (int i = 0; i < 15; ++i) {
        LocationDraft d;
        d.name = QStringLiteral("Depot %1").arg(i);
        d.locationType = QStringLiteral("Garage");
        d.postcode = QStringLiteral("SW1A 1AA");
        d.roadName = i == 7 ? text : QStringLiteral("Road %1").arg(i, 2, 10, QLatin1Char('0'));
        await(f.repo.saveLocation(d, std::nullopt));
    }
    auto *screen = f.open(new LocationEditScreen(f.services(), std::nullopt));
    QTRY_VERIFY(screen->hasLoadedLocations());
    QTest::keyClicks(screen->postcodeEdit(), QStringLiteral("SW1A 1AA"));
    QCOMPARE(screen->chips().size(), 15);
    for (const int width : {600, 1400}) {
        expectInPlace(&f.window, width);
        // Every chip above the notes, none under the field below it.
        QWidget *notes = screen->notesEdit();
        const QList<QPushButton *> chips = screen->chipButtons();
        for (QPushButton *chip : chips) {
            const QRect r(chip->mapTo(screen, QPoint(0, 0)), chip->size());
            if (notes)
                QVERIFY(r.bottom() < notes->mapTo(screen, QPoint(0, 0)).y());
            QVERIFY(r.right() <= screen->width());
        }
    }
    QPushButton *chip = screen->chipButtons().at(qsizetype(screen->chips().indexOf(text)));
    QVERIFY(spokenName(chip).contains(text));
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(screen->roadEdit()->text(), text);
}

void TestLongRecordText::choices()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    GarageDraft garage;
    garage.name = text;
    await(f.repo.saveGarage(garage, std::nullopt));
    VehicleDraft d = vehicleDraft(text, text);
    d.registration = text;
    const QString vehicleId = await(f.repo.saveVehicle(d, std::nullopt));
    f.window.resize(980, 700);

    auto *dialog = new ServiceRecordDialog(f.services(), &f.window);
    dialog->open();
    QTRY_COMPARE(dialog->garageChoice()->count(), 3);
    QCOMPARE(shownToolTip(dialog->garageChoice()->itemData(1, Qt::ToolTipRole).toString()), text);
    expectPopupInWindow(dialog->garageChoice());
    dialog->reject();

    SalePackScreen::Services pack{
        .repository = f.repo,
        .clock = f.clock,
        .preferences = f.preferences,
        .lastFolders = f.lastFolders,
        .photoService = *f.live.photos};
    auto *sale = f.open(new SalePackScreen(pack));
    QTRY_COMPARE(sale->vehicleBox()->count(), 2);
    sale->vehicleBox()->setCurrentIndex(sale->vehicleBox()->findData(vehicleId));
    expectPopupInWindow(sale->vehicleBox());
    expectInPlace(&f.window, 600);
    expectInPlace(&f.window, 1400);
    // The brackets stay round the registration, after the name.
    const QString entry = sale->vehicleBox()->currentText();
    QVERIFY2(entry.endsWith(QLatin1Char(')')), qPrintable(entry));
}

void TestLongRecordText::reportsScreen()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    VehicleDraft d = vehicleDraft(text, text);
    d.registration = text;
    d.motDue = day(2026, 3, 24);
    const QString id = await(f.repo.saveVehicle(d, std::nullopt));
    ServiceRecordDraft record;
    record.date = day(2026, 2, 1);
    record.notes = text;
    record.garage = text;
    await(f.repo.addServiceRecord(id, record));
    auto *screen = f.open(new ReportsScreen(ReportsScreen::fromShell(f.services()), {}));
    QComboBox *report = screen->reportBox();
    report->setCurrentIndex(report->findText(QStringLiteral("Service history by vehicle")));
    Q_EMIT report->activated(report->currentIndex());
    settle(*f.db);
    QComboBox *vehicle = screen->vehicleBox();
    QTRY_COMPARE(vehicle->count(), 3);
    vehicle->setCurrentIndex(1);
    // The report is built away from the screen: measure once it shows, not while it lands.
    QTRY_VERIFY(!screen->isUpdating());
    for (const int width : {600, 1400}) {
        expectInPlace(&f.window, width);
        // Closed, the choice is one line ending in "..." where it is cut.
        auto *choice = qobject_cast<ChoiceBox *>(vehicle);
        QVERIFY(choice);
        const QString shown = choice->shownText();
        QVERIFY(!shown.contains(u'\n'));
        if (choice->fontMetrics().horizontalAdvance(oneLine(choice->currentText())) > choice->width())
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // No column of the preview wider than its most.
        for (ReportTable *table : screen->preview()->tables()) {
            if (!table->isVisible() || table->look() != ReportTable::Look::plain)
                continue;
            for (int c = 0; c + 1 < table->model()->columnCount(); ++c)
                QVERIFY(table->columnWidth(c) <= ReportTable::plainColumnWidth);
        }
    }
}

void TestLongRecordText::confirmations()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    await(f.repo.addDocument(f.vehicleId, QStringLiteral("7d9f5a0e-0d7b-4c55-9a55-3b9a0d1c2e3f.pdf"),
                             QStringLiteral("Scan.pdf"), text, QStringLiteral("Other"), std::nullopt));
    auto *detail = f.open(new VehicleDetailScreen(f.services(), f.vehicleId, {}));
    settle(*f.db);
    f.window.resize(1400, 900);
    RecordRowsView *rows = detail->documentSection()->rows();
    QTRY_COMPARE(rows->model()->rowCount(), 1);
    Q_EMIT rows->deleteRequested(0);
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = f.window.findChild<QDialog *>(QStringLiteral("confirmDialog"))) && dialog->isVisible());
    settleLayouts();
    // Never wider than the screen, both answers inside it, the question whole.
    QVERIFY2(dialog->width() <= dialog->screen()->availableGeometry().width(), qPrintable(QString::number(dialog->width())));
    for (const char *name : {"cancel", "accept"}) {
        auto *button = dialog->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button && button->isVisible());
        QVERIFY(dialog->rect().contains(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())));
    }
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("message"));
    QVERIFY(message);
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    // The closing quote and question mark stay after the title, in their order.
    const QString question = wrappedText(message);
    QVERIFY2(question.startsWith(QStringLiteral("Delete \"")), qPrintable(question));
    QVERIFY2(readsLeftToRight(question, QStringLiteral("\"?")), qPrintable(question));
    dialog->reject();
}

void TestLongRecordText::recordTextBesidePeldsWords()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    for (const qint64 mileage : {1000, 1300}) {
        FuelRecordDraft fill;
        fill.date = day(2026, 2, mileage == 1000 ? 1 : 20);
        fill.kind = QStringLiteral("Fuel");
        fill.mileage = mileage;
        fill.quantity = 40;
        fill.costPence = 6000;
        fill.place = text;
        await(f.repo.addFuelRecord(f.vehicleId, fill));
    }
    ServiceRecordDraft record;
    record.date = day(2026, 2, 1);
    record.garage = text;
    record.mileage = 12000;
    record.notes = text;
    await(f.repo.addServiceRecord(f.vehicleId, record));
    auto *detail = f.open(new VehicleDetailScreen(f.services(), f.vehicleId, {}));
    settle(*f.db);

    // The fuel log: the efficiency reads as it should after the place.
    auto *fuel = detail->findChild<FuelSection *>();
    QVERIFY(fuel);
    QTRY_COMPARE(fuel->rows()->model()->rowCount(), 2);
    const QString fill = fuel->rows()->look(0).subtitle;
    const QString efficiency = fill.section(QStringLiteral(" • "), -1);
    QVERIFY2(efficiency.endsWith(QStringLiteral(" mpg")), qPrintable(fill));
    QVERIFY2(readsLeftToRight(fill, QStringLiteral("• ") + efficiency), qPrintable(fill));
    // The service row, read out as one: the mileage after the garage, the notes on one line.
    QTRY_COMPARE(detail->serviceRows()->model()->rowCount(), 1);
    const RowLook service = detail->serviceRows()->look(0);
    QVERIFY(!service.subtitle.contains(u'\n'));
    const QString mileage = service.subtitle.section(QStringLiteral(" • "), 0, 0);
    QVERIFY2(readsLeftToRight(spokenText(service), QStringLiteral(", ") + mileage), qPrintable(spokenText(service)));

    // The heading of a location in the report: its type in brackets and the postcode as written.
    StorageLocation place;
    place.id = QStringLiteral("l1");
    place.name = text;
    place.locationType = QStringLiteral("Garage");
    place.roadName = text;
    place.postcode = QStringLiteral("SW1A 1AA");
    Vehicle kept;
    kept.id = QStringLiteral("v1");
    kept.make = QStringLiteral("Ford");
    kept.model = QStringLiteral("Focus");
    kept.vehicleType = QStringLiteral("Car");
    kept.owned = true;
    kept.locationId = place.id;
    const std::vector<StorageLocation> places{place};
    ReportOptions options;
    options.locations = places;
    const std::vector<Vehicle> vehicles{kept};
    const ReportData report = buildReport(ReportKind::byLocation, vehicles, false, std::nullopt, f.clock, options);
    QVERIFY(!report.sections.empty());
    const QString heading = report.sections.front().heading.value_or(QString());
    QVERIFY2(readsLeftToRight(heading, QStringLiteral(" (Garage) - ")), qPrintable(heading));
    QVERIFY2(readsLeftToRight(heading, QStringLiteral(", SW1A 1AA")), qPrintable(heading));

    // Reminders: the make turns neither the model nor when it is due.
    VehicleDraft d = vehicleDraft(text, QStringLiteral("Focus"));
    d.motDue = day(2026, 3, 24);
    await(f.repo.saveVehicle(d, std::nullopt));
    auto *reminders = f.open(new RemindersScreen(f.repo, {}, f.clock));
    QTRY_COMPARE(reminders->model()->rowCount(), 1);
    const QString subtitle = reminders->model()->index(0).data(ReminderListModel::subtitleRole).toString();
    QVERIFY2(readsLeftToRight(subtitle, QStringLiteral(" Focus  -  due in 10 days")), qPrintable(subtitle));
}

void TestLongRecordText::rightToLeftKeepsThePlaces()
{
    QFETCH(QString, text);
    if (!text.isRightToLeft())
        QSKIP("left-to-right text");
    VehicleFilesFixture f;
    GarageDraft garage;
    garage.name = text;
    await(f.repo.saveGarage(garage, std::nullopt));
    VehicleDraft d = vehicleDraft(text, text);
    d.colour = text;
    const QString id = await(f.repo.saveVehicle(d, std::nullopt));

    // The colour's value stays at the end of its row, as every value does.
    auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
    settle(*f.db);
    f.window.resize(1400, 900);
    settleLayouts();
    QLabel *colour = detail->value(QStringLiteral("colour"));
    QVERIFY(colour);
    const auto [colourFrom, colourTo] = inkColumns(colour);
    QVERIFY2(colourTo > colour->width() * 3 / 4, qPrintable(QStringLiteral("%1-%2 of %3").arg(colourFrom).arg(colourTo).arg(colour->width())));

    // A card's title stays at its start.
    auto *garages = f.open(new GarageScreen(f.services()));
    QTRY_COMPARE(garages->cards()->count(), 1);
    settleLayouts();
    QLabel *title = garages->card(0)->titleLabel();
    const auto [titleFrom, titleTo] = inkColumns(title);
    QVERIFY2(titleTo < title->width() / 2, qPrintable(QStringLiteral("%1-%2 of %3").arg(titleFrom).arg(titleTo).arg(title->width())));
}

void TestLongRecordText::toolTipsFitTheScreen()
{
    QFETCH(QString, text);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString tip = plainToolTip(text.repeated(3));
    QCOMPARE(shownToolTip(tip), text.repeated(3));
    QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), tip, &window);
    QWidget *shown = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                shown = w;
        return shown != nullptr;
    }());
    const QRect screen = window.screen()->geometry();
    QVERIFY2(shown->width() <= screen.width(), qPrintable(QString::number(shown->width())));
    QToolTip::hideText();
}

QTEST_MAIN(TestLongRecordText)
#include "tst_long_record_text.moc"
