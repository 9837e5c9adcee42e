// The reports: building them over a large garage of records, writing a long PDF, and
// making a sale pack with large photos.
//
// BM_RunningCostsReport: 200 vehicles, 100,000 fuel, 20,000 service and 1,000 policy
// records; the report built for all 200 vehicles and, in the same run over the same
// records, for 50 of them. The counter "ratio" is 200-vehicle time / 50-vehicle time.
// The build splits the lists by vehicle once (every record, in both runs) and then reads
// only each selected vehicle's own records, so the ratio stays well below the 4 that a
// scan of every list per vehicle would give.
// BM_RunningCostsByRecords: the 200-vehicle report over a quarter, a half and all of
// the records, to show that the time grows with the records.
// BM_ServiceHistoryPdf: a service history of about 300 pages (20 vehicles, notes of
// mixed length, some wrapping over several lines) laid out and written as PDF bytes,
// against a baseline in the same run that paints the same cell texts with the same
// embedded font on a QPdfWriter with no layout: one baseline per row, cells at fixed
// column positions, no measuring or wrapping, no rules or shading, spread over the same
// number of pages. "ratio" = report / baseline (goal: at most 3). Peak memory is the
// growth of the peak resident size (VmHWM) over the run, each case in a child process of
// its own so that the peaks do not mix: "peak_mb" and "baseline_peak_mb".
// BM_SalePackStall: the sale pack of a vehicle with ten 12-megapixel JPEG photos made on
// the real screen over a real database and photo folder, printed through a stand-in for
// the print dialog that does what the system one does once "Print" is pressed (the pages
// painted on a QPrinter writing a PDF file). "max_stall_ms" is the longest gap between
// ticks of a 5 ms timer on the interface thread from the press to the finished file
// (goal: none over 50 ms), over five runs; "median_run_stall_ms" is the median of each
// run's longest gap. On a loaded machine the timer itself waits for a processor, so a
// single long gap in one run may be the scheduler's rather than ours.

#include "frame/preferences/app_preferences.h"
#include "frame/preferences/last_folders.h"
#include "reports/report_builder.h"
#include "reports/report_fonts.h"
#include "reports/report_layout.h"
#include "reports/report_pdf.h"
#include "qt_benchmark.h"
#include "records/file_store.h"
#include "records/photo_service.h"
#include "store/app_database.h"
#include "store/sqlite_vehicle_repository.h"
#include "ui/reports/sale_pack_screen.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace peld;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kVehicles = 200;
constexpr int kFuel = 100'000;
constexpr int kServices = 20'000;
constexpr int kPolicies = 1'000;

struct Garage {
    std::vector<Vehicle> vehicles;
    std::vector<FuelRecord> fuel;
    std::vector<ServiceRecord> services;
    std::vector<InsurancePolicyRecord> policies;
};

QString vehicleId(int i) { return QStringLiteral("vehicle-%1").arg(i); }

// Records spread over the vehicles and over three years ending at `today`.
Garage makeGarage(QDate today, int fuelCount, int serviceCount, int policyCount)
{
    Garage g;
    for (int i = 0; i < kVehicles; ++i) {
        Vehicle v;
        v.id = vehicleId(i);
        v.vehicleType = QStringLiteral("Car");
        v.make = QStringLiteral("Make %1").arg(i % 17);
        v.model = QStringLiteral("Model %1").arg(i);
        v.registration = QStringLiteral("AB%1 CDE").arg(i);
        g.vehicles.push_back(std::move(v));
    }
    const auto dayOf = [&](int i) { return utcMidnight(today.addDays(-(i * 7919 % 1095))); };
    for (int i = 0; i < fuelCount; ++i) {
        FuelRecord f;
        f.id = QStringLiteral("fuel-%1").arg(i);
        f.vehicleId = vehicleId(i % kVehicles);
        f.date = dayOf(i);
        f.kind = i % 5 ? QStringLiteral("Fuel") : QStringLiteral("Charge");
        f.mileage = 10'000 + i / kVehicles * 300;
        f.quantity = 40;
        if (i % 11)
            f.costPence = 5'000 + i % 3'000;
        g.fuel.push_back(std::move(f));
    }
    for (int i = 0; i < serviceCount; ++i) {
        ServiceRecord s;
        s.id = QStringLiteral("service-%1").arg(i);
        s.vehicleId = vehicleId(i % kVehicles);
        s.date = dayOf(i);
        s.mileage = 10'000 + i / kVehicles * 1'000;
        s.costPence = 20'000 + i % 10'000;
        g.services.push_back(std::move(s));
    }
    for (int i = 0; i < policyCount; ++i) {
        InsurancePolicyRecord p;
        p.id = QStringLiteral("policy-%1").arg(i);
        p.vehicleId = vehicleId(i % kVehicles);
        p.startDate = dayOf(i);
        p.endDate = p.startDate.addDays(364);
        p.annualCostPence = 40'000 + i;
        g.policies.push_back(std::move(p));
    }
    return g;
}

ReportData runningCosts(const Garage &g, std::span<const Vehicle> vehicles)
{
    ReportOptions options;
    options.fuel = g.fuel;
    options.services = g.services;
    options.policies = g.policies;
    return buildReport(ReportKind::runningCosts, vehicles, true, std::nullopt, SystemClock::instance(), options);
}

double secondsOf(const auto &work)
{
    const auto start = SteadyClock::now();
    work();
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void BM_RunningCostsReport(benchmark::State &state)
{
    const Garage g = makeGarage(QDate::currentDate(), kFuel, kServices, kPolicies);
    const std::span<const Vehicle> all(g.vehicles);
    const std::span<const Vehicle> quarter = all.first(kVehicles / 4);
    double allSeconds = 0;
    double quarterSeconds = 0;
    for (auto _ : state) {
        allSeconds += secondsOf([&] { benchmark::DoNotOptimize(runningCosts(g, all)); });
        quarterSeconds += secondsOf([&] { benchmark::DoNotOptimize(runningCosts(g, quarter)); });
    }
    const double n = double(state.iterations());
    state.counters["ms_200_vehicles"] = allSeconds / n * 1000;
    state.counters["ms_50_vehicles"] = quarterSeconds / n * 1000;
    state.counters["ratio"] = allSeconds / quarterSeconds;
}
BENCHMARK(BM_RunningCostsReport)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RunningCostsByRecords(benchmark::State &state)
{
    const int part = int(state.range(0));
    const Garage g = makeGarage(QDate::currentDate(), kFuel * part / 4, kServices * part / 4, kPolicies * part / 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(runningCosts(g, g.vehicles));
    state.SetComplexityN(qsizetype(g.fuel.size() + g.services.size() + g.policies.size()));
}
BENCHMARK(BM_RunningCostsByRecords)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// --- a long service history as PDF -------------------------------------------------

constexpr int kHistoryVehicles = 20;
constexpr int kTargetPages = 300;

// `count` service records spread over the history vehicles, with notes from a few words
// to a paragraph.
std::vector<ServiceRecord> serviceRecords(int count)
{
    const QString words = QStringLiteral("Oil and filter changed, brake pads front replaced, tyres rotated and "
                                         "checked, coolant topped up, wiper blades renewed, cabin filter changed, "
                                         "advisory on rear discs, battery tested and found in good order. ");
    std::vector<ServiceRecord> records;
    records.reserve(size_t(count));
    const QDate first(2010, 1, 1);
    for (int i = 0; i < count; ++i) {
        ServiceRecord s;
        s.id = QStringLiteral("service-%1").arg(i);
        s.vehicleId = vehicleId(i % kHistoryVehicles);
        s.date = utcMidnight(first.addDays(i * 37 % 5000));
        s.mileage = 1'000 + i * 250;
        s.costPence = 9'000 + i % 40'000;
        s.garage = QStringLiteral("Garage number %1 of the town").arg(i % 30);
        s.notes = words.left(20 + i * 53 % words.size());
        records.push_back(std::move(s));
    }
    return records;
}

ReportData serviceHistoryReport(int recordCount)
{
    std::vector<Vehicle> vehicles = makeGarage(QDate(2026, 1, 1), 0, 0, 0).vehicles;
    vehicles.resize(kHistoryVehicles);
    for (Vehicle &v : vehicles)
        v.owned = true;
    const std::vector<ServiceRecord> records = serviceRecords(recordCount);
    ReportOptions options;
    options.services = records;
    return buildReport(ReportKind::serviceHistory, vehicles, true, std::nullopt, SystemClock::instance(), options);
}

QByteArray reportPdf(const ReportData &data, const ReportFonts &fonts, int *pageCount = nullptr)
{
    const ReportPages pages = layoutReport(data, fonts);
    if (pageCount)
        *pageCount = int(pages.pages.size());
    return writeReportPdf(pages, fonts);
}

// The same cell texts painted with no layout over `pageCount` A4 pages.
QByteArray plainPdf(const ReportData &data, const ReportFonts &fonts, int pageCount)
{
    qsizetype rowCount = 0;
    for (const ReportSection &section : data.sections)
        rowCount += section.rows.size() + 2; // with the heading and the header row
    const qsizetype perPage = (rowCount + pageCount - 1) / pageCount;
    const double step = (report_geometry::a4Height - 2 * report_geometry::margin) / double(perPage);
    const double columnWidth = (report_geometry::a4Width - 2 * report_geometry::margin) / 5;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(720);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        QPainter painter(&writer);
        painter.scale(10, 10); // points
        painter.setFont(fonts.font(ReportFont{}));
        qsizetype onPage = 0;
        const auto line = [&](const QStringList &cells) {
            if (onPage == perPage) {
                writer.newPage();
                onPage = 0;
            }
            const double y = report_geometry::margin + double(onPage + 1) * step;
            for (qsizetype c = 0; c < cells.size(); ++c)
                painter.drawText(QPointF(report_geometry::margin + double(c) * columnWidth, y), cells[c]);
            ++onPage;
        };
        for (const ReportSection &section : data.sections) {
            line({section.heading.value_or(QString())});
            line(section.columns);
            for (const QStringList &row : section.rows)
                line(row);
        }
    }
    return buffer.data();
}

// How many records give the target page count, found once per process.
int recordsForTargetPages(const ReportFonts &fonts)
{
    static int found = 0;
    if (found)
        return found;
    int records = 3'000;
    for (int attempt = 0; attempt < 6; ++attempt) {
        const ReportPages pages = layoutReport(serviceHistoryReport(records), fonts);
        const qsizetype count = pages.pages.size();
        if (count >= kTargetPages && count < kTargetPages + 5)
            break;
        records = int(double(records) * (kTargetPages + 2) / double(count));
    }
    found = records;
    return found;
}

// The process's peak resident size in kilobytes: VmHWM, which starts afresh with each
// program (getrusage's ru_maxrss carries the parent's size over into a child that was
// forked from it, hiding the child's own peak).
long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The growth of the peak resident size while one case runs in a child process of ours.
double childPeakMb(const QString &which, int records, int pages)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak-child"), which, QString::number(records), QString::number(pages)});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        return -1;
    const QByteArray out = child.readAllStandardOutput().trimmed();
    return out.toDouble() / 1024.0;
}

// The child's side: builds the report data, then runs one case and prints the growth of
// the peak resident size in kilobytes.
int runPeakChild(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QByteArray which = argv[2];
    const int records = std::atoi(argv[3]);
    const int pages = std::atoi(argv[4]);
    const ReportFonts fonts;
    const ReportData data = serviceHistoryReport(records);
    const long before = peakResidentKb();
    const QByteArray pdf = which == "layout" ? reportPdf(data, fonts) : plainPdf(data, fonts, pages);
    benchmark::DoNotOptimize(pdf.size());
    std::printf("%ld\n", peakResidentKb() - before);
    return 0;
}

void BM_ServiceHistoryPdf(benchmark::State &state)
{
    const ReportFonts fonts;
    const int records = recordsForTargetPages(fonts);
    const ReportData data = serviceHistoryReport(records);
    double reportSeconds = 0;
    double plainSeconds = 0;
    int pages = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        reportSeconds += secondsOf([&] { bytes = reportPdf(data, fonts, &pages).size(); });
        plainSeconds += secondsOf([&] { benchmark::DoNotOptimize(plainPdf(data, fonts, pages)); });
    }
    const double n = double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["rows"] = records;
    state.counters["pdf_mb"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["report_ms"] = reportSeconds / n * 1000;
    state.counters["baseline_ms"] = plainSeconds / n * 1000;
    state.counters["ratio"] = reportSeconds / plainSeconds;
    state.counters["peak_mb"] = childPeakMb(QStringLiteral("layout"), records, pages);
    state.counters["baseline_peak_mb"] = childPeakMb(QStringLiteral("baseline"), records, pages);
}
BENCHMARK(BM_ServiceHistoryPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the sale pack's interface stall ---------------------------------------------------

// What the system print dialog does once "Print" is pressed, with a PDF file chosen.
class PdfFilePrintDialog final : public ReportPrintDialog {
public:
    explicit PdfFilePrintDialog(QString path) : path_(std::move(path)) {}

    QCoro::Task<PrintOutcome> print(ReportPages pages) override
    {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path_);
        printer->setDocName(pages.title);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(pages.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        co_await paintReportPagesInBackground(std::move(pages), printer);
        ++printed;
        co_return PrintOutcome{PrintOutcome::Kind::sentToPrinter, path_};
    }
    int printed = 0;

private:
    QString path_;
};

// A 12-megapixel picture with detail all over, as a camera's JPEG.
QByteArray twelveMegapixelJpeg()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 255, (y * 5 ^ x) & 255, ((x ^ y) * 3) & 255);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

void BM_SalePackStall(benchmark::State &state)
{
    const QByteArray jpeg = twelveMegapixelJpeg();
    qint64 maxStall = 0;
    std::vector<qint64> stalls; // the longest of each run
    double seconds = 0;
    qint64 pdfBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = std::make_unique<AppDatabase>(AppPaths::under(dir.path()), SystemClock::instance());
        SqliteVehicleRepository repository(*db, SystemClock::instance());
        const std::unique_ptr<PhotoService> photos =
            bench::wait(PhotoService::createIn(repository, dir.filePath(QStringLiteral("photos"))));
        Vehicle v = makeGarage(QDate(2026, 1, 1), 0, 0, 0).vehicles.front();
        v.engineType = QStringLiteral("Petrol");
        v.gearbox = QStringLiteral("Manual");
        v.drive = QStringLiteral("FWD");
        v.yearManufactured = 2019;
        v.colour = QStringLiteral("Blue");
        v.createdAt = v.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        bench::wait(db->insert(db->vehicles(), v));
        for (int i = 0; i < 10; ++i) {
            VehiclePhoto p;
            p.id = QStringLiteral("photo-%1").arg(i);
            p.vehicleId = v.id;
            p.fileName = FileStore::newStoredName(QStringLiteral(".jpg"));
            p.isMain = i == 0;
            p.createdAt = p.updatedAt = v.createdAt.addSecs(i);
            QFile file(photos->folder() + u'/' + p.fileName);
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
                state.SkipWithError("could not write a photo");
            bench::wait(db->insert(db->vehiclePhotos(), p));
        }
        const QString pdf = dir.filePath(QStringLiteral("pack.pdf"));
        auto dialog = std::make_shared<PdfFilePrintDialog>(pdf);
        AppPreferences preferences;
        LastFolders lastFolders{dir.path()};
        SalePackScreen::Services services{.repository = repository,
                                          .clock = SystemClock::instance(),
                                          .preferences = preferences,
                                          .lastFolders = lastFolders,
                                          .photoService = *photos};
        services.printDialog = dialog;
        SalePackScreen screen(services);
        screen.resize(700, 700);
        screen.show();
        bench::waitUntil([&] { return screen.vehicleBox()->count() == 1; });
        screen.vehicleBox()->setCurrentIndex(0);
        Q_EMIT screen.vehicleBox()->activated(0);

        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] { maxStall = qMax(maxStall, sinceTick.restart()); });
        state.ResumeTiming();

        const auto start = SteadyClock::now();
        sinceTick.start();
        ticker.start();
        screen.makeButton()->click();
        bench::waitUntil([&] { return dialog->printed == 1 && !screen.isBusy(); });
        ticker.stop();
        maxStall = qMax(maxStall, sinceTick.elapsed());
        stalls.push_back(maxStall);
        maxStall = 0;
        seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
        pdfBytes = QFileInfo(pdf).size();
    }
    state.counters["pack_ms"] = seconds / double(state.iterations()) * 1000;
    std::sort(stalls.begin(), stalls.end());
    state.counters["max_stall_ms"] = double(stalls.back());
    state.counters["median_run_stall_ms"] = double(stalls[stalls.size() / 2]);
    state.counters["pdf_kb"] = double(pdfBytes) / 1024.0;
}
BENCHMARK(BM_SalePackStall)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--peak-child") == 0)
        return runPeakChild(argc, argv);
    return peld::bench::runBenchmarks<QApplication>(argc, argv);
}
