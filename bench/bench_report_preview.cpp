// The Reports screen over a long service history, on the offscreen platform with a real
// database: four vehicles and 2,000 or 20,000 service records with notes from a few
// words to a paragraph.
//
// BM_ShowServiceHistory/<rows>/<window width>: the screen is open on "MOT due by
// vehicle" with every list delivered; the owner chooses "Service history by vehicle".
// Counters (milliseconds unless named otherwise):
// - first_frame: from the choice until the screen shows the new report and the event loop
//   has painted it (goal: at most 150 for 2,000 rows, 1,000 for 20,000);
// - longest_stall: the longest the interface thread went without serving a 1 ms timer
//   from the choice to that frame, over every run (goal: at most 50); on a loaded machine
//   this also holds the time the thread waited for a processor, so
// - longest_busy: the longest stretch of the interface thread's own processor time between
//   two ticks of that timer: the work it did in one go;
// - baseline: in the same run, a plain QTableView over the same cells (one model row per
//   report row, the section headings as rows of their own) made, shown and painted in a
//   window of the same size;
// - ratio: first_frame / baseline.
// 1400 wide shows the ruled grids; 700 the plain tables.
// BM_ToggleIncludeCosts/<rows>: the same screen on the service history, 1400 wide;
// "Include costs" unticked and ticked again, each until the report without (with) the
// cost column is painted: "toggle_frame", "longest_stall" and "longest_busy" as above.

#include "frame/preferences/app_preferences.h"
#include "frame/preferences/last_folders.h"
#include "qt_benchmark.h"
#include "core/settings_store.h"
#include "records/vehicle_type_service.h"
#include "stall_probe.h"
#include "store/app_database.h"
#include "store/session.h"
#include "store/sqlite_vehicle_repository.h"
#include "ui/common/theme.h"
#include "ui/reports/report_preview.h"
#include "ui/reports/reports_screen.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>


using namespace peld;
using peld::bench::StallProbe;
using peld::bench::wait;
using peld::bench::waitUntil;

namespace {

constexpr int kVehicles = 4;

QString vehicleId(int i) { return QStringLiteral("vehicle-%1").arg(i); }

// A database of four owned cars and `count` service records spread over them.
struct Garage {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<SqliteVehicleRepository> repo;
    AppPreferences preferences;
    LastFolders lastFolders{QDir::tempPath()};
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    VehicleTypeService vehicleTypes{settings, SystemClock::instance()};

    int rows;

    explicit Garage(int count) : rows(count)
    {
        db = std::make_unique<AppDatabase>(AppPaths::under(dir.path()), SystemClock::instance());
        repo = std::make_unique<SqliteVehicleRepository>(*db, SystemClock::instance());
        const QDateTime stamp(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        std::vector<Vehicle> vehicles;
        for (int i = 0; i < kVehicles; ++i) {
            Vehicle v;
            v.id = vehicleId(i);
            v.vehicleType = QStringLiteral("Car");
            v.make = QStringLiteral("Make %1").arg(i);
            v.model = QStringLiteral("Model %1").arg(i);
            v.registration = QStringLiteral("AB%1 CDE").arg(i);
            v.engineType = QStringLiteral("Petrol");
            v.gearbox = QStringLiteral("Manual");
            v.drive = QStringLiteral("FWD");
            v.yearManufactured = 2015 + i;
            v.colour = QStringLiteral("Blue");
            v.owned = true;
            v.createdAt = v.updatedAt = stamp;
            vehicles.push_back(std::move(v));
        }
        const QString words = QStringLiteral("Oil and filter changed, brake pads front replaced, tyres rotated and "
                                             "checked, coolant topped up, wiper blades renewed, cabin filter changed, "
                                             "advisory on rear discs, battery tested and found in good order. ");
        std::vector<ServiceRecord> records;
        records.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            ServiceRecord s;
            s.id = QStringLiteral("service-%1").arg(i);
            s.vehicleId = vehicleId(i % kVehicles);
            s.date = QDateTime(QDate(2000, 1, 1).addDays(i * 37 % 9000), QTime(0, 0), Qt::UTC);
            s.mileage = 1'000 + i * 25;
            s.costPence = 9'000 + i % 40'000;
            s.garage = QStringLiteral("Garage number %1 of the town").arg(i % 30);
            s.notes = words.left(20 + i * 53 % words.size());
            s.createdAt = s.updatedAt = stamp;
            records.push_back(std::move(s));
        }
        const Table<Vehicle> vehicleTable = db->vehicles();
        const Table<ServiceRecord> serviceTable = db->serviceRecords();
        wait(db->transaction([&](Session &session) {
            for (const Vehicle &v : vehicles)
                session.insert(vehicleTable, v);
            for (const ServiceRecord &s : records)
                session.insert(serviceTable, s);
        }));
    }
};

// The plain view of the baseline: every cell of the report as one row of strings.
class CellsModel final : public QAbstractTableModel {
public:
    explicit CellsModel(const ReportData &report)
    {
        for (const ReportSection &section : report.sections) {
            columns_ = std::max(columns_, int(section.columns.size()));
            rows_.append(QStringList{section.heading.value_or(QString())});
            for (const QStringList &row : section.rows)
                rows_.append(row);
        }
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return rows_.at(index.row()).value(index.column());
    }

private:
    QList<QStringList> rows_;
    int columns_ = 0;
};

qsizetype rowsOf(const ReportData &report)
{
    qsizetype rows = 0;
    for (const ReportSection &s : report.sections)
        rows += s.rows.size();
    return rows;
}

void choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

// The screen open on "MOT due by vehicle", after it has once shown the whole service
// history (so every list has been delivered) and painted.
std::unique_ptr<ReportsScreen> openScreen(Garage &g, int width)
{
    ReportsScreen::Services services{.repository = *g.repo,
                                     .clock = SystemClock::instance(),
                                     .preferences = g.preferences,
                                     .lastFolders = g.lastFolders,
                                     .vehicleTypeService = g.vehicleTypes};
    auto screen = std::make_unique<ReportsScreen>(services, LockAction());
    screen->resize(width, 900);
    screen->show();
    waitUntil([&] { return screen->hasReport() && !screen->isUpdating(); });
    choose(screen->reportBox(), QStringLiteral("Service history by vehicle"));
    waitUntil([&] { return !screen->isUpdating() && rowsOf(screen->report()) == g.rows; });
    choose(screen->reportBox(), QStringLiteral("MOT due by vehicle"));
    waitUntil([&] { return !screen->isUpdating() && screen->report().title == QStringLiteral("MOT due by vehicle"); });
    screen->repaint();
    return screen;
}

// Counts the paint events a widget and the widgets inside it get.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *widget) : widget_(widget) { qApp->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == widget_ || widget_->isAncestorOf(static_cast<QWidget *>(watched))))
            ++paints;
        return false;
    }

private:
    QWidget *widget_;
};

// Until the screen shows a report passing `shows` and the event loop has painted it, as
// it would on a screen.
template <typename Shows>
void untilPainted(ReportsScreen &screen, Shows shows)
{
    PaintCounter counter(screen.preview());
    waitUntil([&] { return !screen.isUpdating() && shows(screen.report()); });
    const int before = counter.paints;
    screen.preview()->viewport()->update();
    waitUntil([&] { return counter.paints > before; });
}

std::map<int, std::unique_ptr<Garage>> garages;

Garage &garage(int rows)
{
    std::unique_ptr<Garage> &g = garages[rows];
    if (!g)
        g = std::make_unique<Garage>(rows);
    return *g;
}

void BM_ShowServiceHistory(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const int width = int(state.range(1));
    Garage &g = garage(rows);
    double firstFrame = 0, baseline = 0, longestStall = 0, longestBusy = 0;
    qsizetype shownRows = 0;
    StallProbe probe;
    for (auto _ : state) {
        auto screen = openScreen(g, width);
        QElapsedTimer clock;
        probe.start();
        clock.start();
        choose(screen->reportBox(), QStringLiteral("Service history by vehicle"));
        untilPainted(*screen, [](const ReportData &r) { return r.title == QStringLiteral("Service history by vehicle"); });
        const qint64 frame = clock.elapsed();
        probe.stop();
        longestStall = std::max(longestStall, probe.wallMs());
        longestBusy = std::max(longestBusy, probe.busyMs());
        firstFrame += double(frame);
        state.SetIterationTime(double(frame) / 1000);
        shownRows = rowsOf(screen->report());

        // The baseline: the same cells in a plain view, in a window of the same size.
        clock.restart();
        {
            CellsModel model(screen->report());
            QTableView view;
            view.setModel(&model);
            view.resize(width, 900);
            view.show();
            view.repaint();
            baseline += double(clock.elapsed());
        }
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double runs = double(state.iterations());
    state.counters["rows"] = double(shownRows);
    state.counters["first_frame_ms"] = firstFrame / runs;
    state.counters["baseline_ms"] = baseline / runs;
    state.counters["ratio"] = firstFrame / std::max(1.0, baseline);
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["longest_busy_ms"] = longestBusy;
}
BENCHMARK(BM_ShowServiceHistory)
    ->Args({2000, 1400})
    ->Args({2000, 700})
    ->Args({20000, 1400})
    ->Args({20000, 700})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ToggleIncludeCosts(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Garage &g = garage(rows);
    auto screen = openScreen(g, 1400);
    choose(screen->reportBox(), QStringLiteral("Service history by vehicle"));
    untilPainted(*screen, [](const ReportData &r) { return r.title == QStringLiteral("Service history by vehicle"); });
    const auto costColumns = [](const ReportData &r) { return r.sections.first().columns.size(); };
    double toggle = 0, longestStall = 0, longestBusy = 0;
    StallProbe probe;
    for (auto _ : state) {
        for (const bool on : {false, true}) {
            QElapsedTimer clock;
            probe.start();
            clock.start();
            screen->includeCostsBox()->click();
            untilPainted(*screen, [&](const ReportData &r) { return costColumns(r) == (on ? 5 : 4); });
            toggle += double(clock.elapsed());
            probe.stop();
            longestStall = std::max(longestStall, probe.wallMs());
            longestBusy = std::max(longestBusy, probe.busyMs());
        }
    }
    const double toggles = 2.0 * double(state.iterations());
    state.counters["toggle_frame_ms"] = toggle / toggles;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["longest_busy_ms"] = longestBusy;
}
BENCHMARK(BM_ToggleIncludeCosts)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return peld::bench::runWidgetBenchmarks(argc, argv, [] { garages.clear(); });
}
