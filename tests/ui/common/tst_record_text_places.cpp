// Record text of every kind (see support/hostile_text.h) in the places where it meets
// PELD's own words on one line: each line, as drawn and as read out, keeps PELD's words
// in their order, and the printed report reads as the screen does.
#include "reports/report_builder.h"
#include "reports/report_fonts.h"
#include "reports/report_layout.h"
#include "reports/report_pdf.h"
#include "reports/sale_pack.h"
#include "support/fixed_clock.h"
#include "support/hostile_text.h"
#include "support/poppler.h"
#include "support/record_text_check.h"
#include "support/vehicle_files_fixture.h"
#include "ui/common/choice_box.h"
#include "ui/common/record_text.h"
#include "ui/kit/card_list.h"
#include "ui/kit/record_card.h"
#include "ui/kit/record_rows_view.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/records/location_edit_screen.h"
#include "ui/records/location_screen.h"
#include "ui/reports/report_preview.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/system_print_dialog.h"
#include "ui/vehicles/document_details_dialog.h"
#include "ui/vehicles/fuel_section.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_edit_screen.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QFile>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

using namespace peld;
using namespace peld::test;

namespace {

// Where a drop-down's list opens, against its field, on the screen.
struct OpenedList {
    QRect list; // invalid when it did not open
    QRect field;
    QString where() const
    {
        return QStringLiteral("list %1,%2 %3x%4, field %5,%6 %7x%8")
            .arg(list.x()).arg(list.y()).arg(list.width()).arg(list.height())
            .arg(field.x()).arg(field.y()).arg(field.width()).arg(field.height());
    }
};

OpenedList openedList(QComboBox *box)
{
    box->showPopup();
    QWidget *popup = box->view()->window();
    for (QDeadlineTimer deadline(20000); !popup->isVisible() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    OpenedList opened;
    if (popup->isVisible())
        opened.list = popup->geometry();
    opened.field = QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
    box->hidePopup();
    return opened;
}

QString spokenName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// `before` and then `after` read left to right in `line`, in that order, however it is
// drawn: by a painter, on its own or as a label does (its direction taken from the text
// less its isolates), or by Qt's rich text (a selectable label, a long tooltip).
void expectInOrder(const QString &line, const QString &before, const QString &after)
{
    QVERIFY2(!line.contains(u'\n'), qPrintable(line));
    for (const QString &words : {before, after}) {
        QVERIFY2(readsLeftToRight(line, words), qPrintable(line));
        QVERIFY2(readsLeftToRight(line, words, Qt::LayoutDirectionAuto), qPrintable(line));
        QVERIFY2(readsLeftToRightAsRichText(line, words), qPrintable(line));
    }
    QVERIFY2(line.indexOf(before) < line.lastIndexOf(after), qPrintable(line));
}

// The heading of the report's first section, as the preview draws it and reads it out.
void expectHeadingInOrder(const ReportData &report, const QString &before, const QString &after)
{
    QVERIFY(!report.sections.empty());
    const QString heading = report.sections.front().heading.value_or(QString());
    ReportPreview preview;
    preview.resize(1000, 800);
    preview.setReport(report);
    QLabel *label = nullptr;
    for (QLabel *shown : preview.findChildren<QLabel *>())
        if (wrappedText(shown) == heading)
            label = shown;
    QVERIFY(label);
    expectInOrder(wrappedText(label), before, after);
    expectInOrder(spokenName(label), before, after);
}

// The report's first page as printed: poppler's words from left to right along each line,
// top to bottom, as a reader's eye takes them whatever direction each word runs.
QString printedText(const ReportData &report)
{
    const ReportFonts fonts;
    const QByteArray pdf = writeReportPdf(layoutReport(report, fonts), fonts);
    // Nothing of the isolates reaches the text a viewer copies.
    const QString copied = poppler(QStringLiteral("pdftotext"), {}, pdf);
    for (const QChar c : copied)
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2069)
            return QStringLiteral("<an isolate in the copied text>");
    const PdfWords read = pdfWords(pdf);
    if (read.words.isEmpty())
        return {};
    QList<PdfWord> words = read.words.first();
    std::ranges::stable_sort(words, [](const PdfWord &a, const PdfWord &b) {
        return std::pair(qRound(a.yMin), a.xMin) < std::pair(qRound(b.yMin), b.xMin);
    });
    QStringList texts;
    for (const PdfWord &word : words)
        texts << word.text;
    return texts.join(u' ');
}

// `before` stands before `after` in the printed text, each as written.
void expectPrintedInOrder(const QString &printed, const QString &before, const QString &after)
{
    const qsizetype first = printed.indexOf(before);
    QVERIFY2(first >= 0 && printed.indexOf(after, first + before.size()) >= 0, qPrintable(printed));
}

StorageLocation locationOf(const QString &text)
{
    StorageLocation place;
    place.id = QStringLiteral("l1");
    place.name = text;
    place.locationType = QStringLiteral("Garage");
    place.roadName = text;
    place.postcode = QStringLiteral("SW1A 1AA");
    return place;
}

} // namespace

class TestRecordTextPlaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void locationReportHeading_data() { addTextRows(); }
    void locationReportHeading();
    void locationsCard_data() { addTextRows(); }
    void locationsCard();
    void vehicleFormLocation_data() { addTextRows(); }
    void vehicleFormLocation();
    void vehicleHeadings_data() { addTextRows(); }
    void vehicleHeadings();
    void fillUpKeepsItsFigures_data() { addTextRows(); }
    void fillUpKeepsItsFigures();
    void proposedFileNames_data() { addTextRows(); }
    void proposedFileNames();
    void dropDownsOpenUnderTheirField_data() { addTextRows(); }
    void dropDownsOpenUnderTheirField();
    void everyFormsDropDownsOpenUnderThem();
    void longFieldsShowTheirStart_data() { addTextRows(); }
    void longFieldsShowTheirStart();
};

void TestRecordTextPlaces::locationReportHeading()
{
    QFETCH(QString, text);
    const FixedClock clock;
    const std::vector<StorageLocation> places{locationOf(text)};
    Vehicle kept;
    kept.id = QStringLiteral("v1");
    kept.make = QStringLiteral("Ford");
    kept.model = QStringLiteral("Focus");
    kept.vehicleType = QStringLiteral("Car");
    kept.owned = true;
    kept.locationId = QStringLiteral("l1");
    const std::vector<Vehicle> vehicles{kept};
    ReportOptions options;
    options.locations = places;
    const ReportData report = buildReport(ReportKind::byLocation, vehicles, false, std::nullopt, clock, options);
    QCOMPARE(report.sections.size(), 1);
    // On screen: the preview's heading, drawn and read out.
    expectHeadingInOrder(report, QStringLiteral(" (Garage) - "), QStringLiteral(", SW1A 1AA"));

    // Printed: the same words in the same order, the name's letters as the font has them.
    const QString printed = printedText(report);
    expectPrintedInOrder(printed, QStringLiteral("Vehicles by location"), QStringLiteral(" (Garage) - "));
    expectPrintedInOrder(printed, QStringLiteral(" (Garage) - "), QStringLiteral(" SW1A 1AA Vehicle Registration Type"));
    QVERIFY2(!printed.contains(QStringLiteral("egaraG")) && !printed.contains(QStringLiteral("AA1")), qPrintable(printed));
}

void TestRecordTextPlaces::locationsCard()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    LocationDraft d;
    d.name = text;
    d.locationType = QStringLiteral("Garage");
    d.roadName = text;
    d.postcode = QStringLiteral("SW1A 1AA");
    await(f.repo.saveLocation(d, std::nullopt));
    auto *screen = f.open(new LocationScreen(f.services()));
    QTRY_COMPARE(screen->cards()->count(), 1);
    RecordCard *card = screen->card(0);
    QLabel *where = nullptr;
    for (QLabel *line : card->findChildren<QLabel *>())
        if (wrappedText(line).endsWith(QStringLiteral("SW1A 1AA")))
            where = line;
    QVERIFY(where);
    // The postcode as written, after the road, however the road runs.
    expectInOrder(wrappedText(where), QStringLiteral(", "), QStringLiteral("SW1A 1AA"));
    QVERIFY(!wrappedText(where).contains(u'\n'));
    QVERIFY2(spokenName(where).endsWith(QStringLiteral(", SW1A 1AA")), qPrintable(spokenName(where)));
}

void TestRecordTextPlaces::vehicleFormLocation()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    LocationDraft d;
    d.name = text;
    d.locationType = QStringLiteral("Garage");
    await(f.repo.saveLocation(d, std::nullopt));
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    auto *box = qobject_cast<ChoiceBox *>(screen->locationChoice());
    QVERIFY(box);
    QTRY_COMPARE(box->count(), 2);
    box->setCurrentIndex(1);
    for (const int width : {600, 1400}) {
        f.window.resize(width, 800);
        QTest::qWait(0);
        // One line in the box, the type in its brackets after the name, cut before them
        // when the name is long.
        const QString entry = box->currentText();
        expectInOrder(entry, QStringLiteral(" ("), QStringLiteral("(Garage)"));
        QVERIFY(!box->shownText().contains(u'\n'));
        QVERIFY(box->fontMetrics().horizontalAdvance(box->shownText()) <= box->width());
        const QString tip = shownToolTip(box->itemData(1, Qt::ToolTipRole).toString());
        expectInOrder(tip, QStringLiteral(" ("), QStringLiteral("(Garage)"));
    }
}

void TestRecordTextPlaces::vehicleHeadings()
{
    QFETCH(QString, text);
    const FixedClock clock;
    Vehicle v;
    v.id = QStringLiteral("v1");
    v.make = text;
    v.model = QStringLiteral("Focus");
    v.vehicleType = QStringLiteral("Car");
    v.registration = QStringLiteral("AB12 CDE");
    v.owned = true;
    v.motDue = day(2026, 3, 24);
    ServiceRecord service;
    service.id = QStringLiteral("s1");
    service.vehicleId = v.id;
    service.date = day(2026, 2, 1);
    const std::vector<Vehicle> vehicles{v};
    const std::vector<ServiceRecord> services{service};
    ReportOptions options;
    options.services = services;
    // Make, model, then registration, in PELD's order in each heading.
    for (const ReportKind kind : {ReportKind::insuranceDetails, ReportKind::serviceHistory}) {
        const ReportData report = buildReport(kind, vehicles, false, std::nullopt, clock, options);
        expectHeadingInOrder(report, QStringLiteral(" Focus"), QStringLiteral("  -  AB12 CDE"));
        expectPrintedInOrder(printedText(report), QStringLiteral(" Focus - AB12 CDE"), QStringLiteral(" PELD |"));
    }
    // The vehicle's cell, and its tooltip where it is cut.
    const ReportData mot = buildReport(ReportKind::mot, vehicles, false, std::nullopt, clock, options);
    ReportPreview preview;
    preview.resize(600, 800);
    preview.setReport(mot);
    QVERIFY(!preview.tables().empty());
    QAbstractItemModel *cells = preview.tables().front()->model();
    const QString tip = shownToolTip(cells->index(0, 0).data(Qt::ToolTipRole).toString());
    expectInOrder(tip, QStringLiteral(" Focus"), QStringLiteral("Focus"));
}

void TestRecordTextPlaces::fillUpKeepsItsFigures()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    for (const auto &[mileage, dayOf] : {std::pair{1000, 1}, std::pair{1300, 20}}) {
        FuelRecordDraft fill;
        fill.date = day(2026, 2, dayOf);
        fill.kind = QStringLiteral("Fuel");
        fill.mileage = mileage;
        fill.quantity = 41.5;
        fill.costPence = 6000;
        fill.place = text;
        await(f.repo.addFuelRecord(f.vehicleId, fill));
    }
    auto *detail = f.open(new VehicleDetailScreen(f.services(), f.vehicleId, {}));
    settle(*f.db);
    auto *fuel = detail->findChild<FuelSection *>();
    QVERIFY(fuel);
    QTRY_COMPARE(fuel->rows()->model()->rowCount(), 2);
    const RowLook look = fuel->rows()->look(0);
    const QString efficiency = look.subtitle.section(QStringLiteral(" • "), -1);
    QCOMPARE(efficiency, QStringLiteral("32.9 mpg"));
    // Cut at any width, the row still ends in its figures, in their order.
    const QFontMetrics metrics(fuel->rows()->font());
    for (const int width : {200, 320, 560, 1200}) {
        const QString shown = shownSubtitle(look, metrics, width);
        QVERIFY2(shown.endsWith(QStringLiteral(" • 32.9 mpg")), qPrintable(shown));
        QVERIFY2(readsLeftToRight(shown, QStringLiteral(" • 32.9 mpg")), qPrintable(shown));
        QVERIFY(metrics.horizontalAdvance(shown) <= width);
    }
    // Read out whole.
    QVERIFY2(spokenText(look).endsWith(QStringLiteral(" • 32.9 mpg")), qPrintable(spokenText(look)));
}

void TestRecordTextPlaces::proposedFileNames()
{
    QFETCH(QString, text);
    Vehicle v;
    v.make = text;
    v.model = text;
    v.registration = text;
    const FixedClock clock;
    const ReportData pack = buildSalePack(v, {}, {}, false, DistanceUnit::miles, currencies().constFirst(), clock);
    const QString name = SystemPrintDialog::proposedFileName(QStringLiteral("PELD - ") + pack.title);
    QVERIFY(name.startsWith(QStringLiteral("PELD - Sale pack - ")));
    QVERIFY(name.endsWith(QStringLiteral(".pdf")));
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        QVERIFY2(u != 0x061C && u != 0x200E && u != 0x200F && !(u >= 0x202A && u <= 0x202E) && !(u >= 0x2066 && u <= 0x2069),
                 qPrintable(QString::number(u, 16)));
    }
    // The record's letters themselves stay.
    const QString letters = oneLine(text).remove(rightToLeftOverride);
    QVERIFY2(name.contains(letters.left(20)), qPrintable(name));
}

void TestRecordTextPlaces::dropDownsOpenUnderTheirField()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), text);
    await(f.repo.saveVehicle(d, std::nullopt));
    auto *screen = f.open(new ReportsScreen(ReportsScreen::fromShell(f.services()), {}));
    QComboBox *report = screen->reportBox();
    report->setCurrentIndex(report->findText(QStringLiteral("Service history by vehicle")));
    Q_EMIT report->activated(report->currentIndex());
    settle(*f.db);
    QComboBox *vehicle = screen->vehicleBox();
    QTRY_COMPARE(vehicle->count(), 3);
    const QRect screenArea = f.window.screen()->availableGeometry();
    for (const int width : {600, 1400}) {
        f.window.resize(std::min(width, screenArea.width()), 700);
        QTest::qWait(0);
        QTRY_VERIFY(!screen->isUpdating());
        const OpenedList opened = openedList(vehicle);
        QVERIFY(opened.list.isValid());
        const QRect &list = opened.list;
        const QRect &field = opened.field;
        const QString where = opened.where();
        QVERIFY2(screenArea.contains(list), qPrintable(where));
        QVERIFY2(list.top() > field.bottom() && list.left() <= field.right() && list.right() >= field.left(),
                 qPrintable(where));
    }

    // The insurance form's vehicle, in its column on a wide window: the list starts under
    // the field and is as wide as it, not as the window.
    const QString car = await(f.repo.saveVehicle(d, std::nullopt));
    f.window.resize(screenArea.width(), 700);
    auto *form = f.open(new InsuranceEditScreen(f.services(), std::nullopt, car));
    QComboBox *insured = form->vehicleBox();
    QTRY_VERIFY(insured->isVisible());
    const OpenedList opened = openedList(insured);
    QVERIFY(opened.list.isValid());
    const QRect &list = opened.list;
    const QRect &field = opened.field;
    const QString where = opened.where();
    QVERIFY2(list.top() == field.bottom() + 1 || list.bottom() == field.top() - 1, qPrintable(where));
    QVERIFY2(list.left() == field.left() && list.width() <= std::max(field.width(), 320), qPrintable(where));
}

// The drop-downs of the vehicle form, the location form and the document details: each
// list opens under its field (over it where the room below is short), never over it.
void TestRecordTextPlaces::everyFormsDropDownsOpenUnderThem()
{
    VehicleFilesFixture f;
    f.window.resize(600, 900);
    int boxes = 0;
    const auto check = [&boxes](QWidget *form) {
        for (QComboBox *box : form->findChildren<QComboBox *>()) {
            if (!box->isVisible() || box->count() == 0)
                continue;
            for (QWidget *w = box->parentWidget(); w; w = w->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(w))
                    scroll->ensureWidgetVisible(box);
            QCoreApplication::processEvents();
            ++boxes;
            const OpenedList opened = openedList(box);
            QVERIFY(opened.list.isValid());
            const bool under = opened.list.top() > opened.field.bottom();
            const bool over = opened.list.bottom() < opened.field.top();
            QVERIFY2(under || over, qPrintable(box->accessibleName() + QStringLiteral(": ") + opened.where()));
        }
    };
    check(f.open(new VehicleEditScreen(f.services(), std::nullopt)));
    check(f.open(new LocationEditScreen(f.services(), std::nullopt)));
    auto *details = new DocumentDetailsDialog(QStringLiteral("Document details"), QStringLiteral("Logbook"),
                                              QStringLiteral("Other"), &f.window);
    details->show();
    QVERIFY(QTest::qWaitForWindowExposed(details));
    check(details);
    QVERIFY(boxes >= 8);
}

void TestRecordTextPlaces::longFieldsShowTheirStart()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), text);
    d.vin = text;
    const QString id = await(f.repo.saveVehicle(d, std::nullopt));
    auto *screen = f.open(new VehicleEditScreen(f.services(), f.row(f.db->vehicles(), id)));
    f.window.resize(600, 800);
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    auto *vin = screen->findChild<QLineEdit *>(QStringLiteral("vin"));
    QVERIFY(vin);
    for (QLineEdit *field : {screen->modelEdit(), vin}) {
        QCOMPARE(field->text(), text);
        QCOMPARE(field->cursorPosition(), 0);
        // Typed into at its end, then left: the start shows again.
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        field->end(false);
        screen->colourEdit()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(field->cursorPosition(), 0);
    }
}

QTEST_MAIN(TestRecordTextPlaces)
#include "tst_record_text_places.moc"
