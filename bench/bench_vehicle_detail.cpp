// Opening the detail screen of a vehicle with 5,000 fuel records and 200 photos, on the
// offscreen platform with real files and a real database.
//
// Counters (milliseconds):
// - first_frame: from making the screen until its page shows the vehicle with all 200
//   thumbnails placed and a whole frame of it has been painted (goal: at most 150);
// - all_decoded: until every picture on the page (thumbnails and header) is decoded;
// - longest_stall: the longest the interface thread went without serving a 1 ms timer,
//   from making the screen until all is decoded, over every open but the first (goal:
//   under 30);
// - first_open_stall: the same for the first open in the process (goal: under 30). As in
//   the application, the vehicle list has been on screen before it: the font database,
//   the style sheet and the list's icons are loaded once, by the first screen, long before
//   any vehicle opens. cold_start_ms says what that first screen took here.
// BM_DeliveryAfterAddingOneRecord adds one fill-up to the open page each run:
// - delivery_ms: from the write until the page shows the new row;
// - rows_made: fuel rows made for it (1: the others stay as they are);
// - longest_stall_ms: as above, over the runs.
// The photos are 2,000 x 1,500 JPEG files, the size of a phone picture shrunk once.

#include "core/task_future.h"
#include "frame/preferences/app_preferences.h"
#include "qt_benchmark.h"
#include "raw_fuel_insert.h"
#include "stall_probe.h"
#include "frame/format/date_format.h"
#include "records/photo_service.h"
#include "store/app_database.h"
#include "store/sqlite_vehicle_repository.h"
#include "ui/common/theme.h"
#include "ui/shell/shell_services.h"
#include "ui/vehicles/fuel_section.h"
#include "ui/vehicles/photo_image.h"
#include "ui/vehicles/photo_section.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <memory>

using namespace peld;
using peld::bench::wait;
using peld::bench::waitUntil;

namespace {

constexpr int kFuelRecords = 5000;
constexpr int kPhotos = 200;

struct Garage {
    QTemporaryDir dir;
    SystemClock clock;
    AppPreferences preferences;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<SqliteVehicleRepository> repo;
    std::unique_ptr<PhotoService> photos;
    QString vehicleId;

    Garage()
    {
        db = std::make_unique<AppDatabase>(AppPaths::under(dir.path()), SystemClock::instance());
        repo = std::make_unique<SqliteVehicleRepository>(*db, clock);
        VehicleDraft d;
        d.vehicleType = QStringLiteral("Car");
        d.make = QStringLiteral("Skoda");
        d.model = QStringLiteral("Octavia");
        d.engineType = QStringLiteral("Petrol");
        d.gearbox = QStringLiteral("Manual");
        d.drive = QStringLiteral("FWD");
        d.yearManufactured = 2019;
        d.colour = QStringLiteral("Grey");
        vehicleId = wait(repo->saveVehicle(d, std::nullopt));

        // The fuel records go in raw, through a second connection to the same file.
        std::vector<FuelRecord> rows;
        const QDateTime start(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < kFuelRecords; ++i)
            rows.push_back(bench::syntheticFuelRecord(QStringLiteral("fuel-%1").arg(i), vehicleId, start, i, i));
        {
            SQLite::Database raw(db->filePath().toStdString(), SQLite::OPEN_READWRITE);
            raw.setBusyTimeout(10000);
            bench::rawInsertFuelRecords(raw, rows);
        }

        bool created = false;
        auto making = [&]() -> QCoro::Task<void> {
            photos = co_await PhotoService::createIn(*repo, QDir(dir.path()).filePath(QStringLiteral("photos")));
            created = true;
        }();
        waitUntil([&] { return created; });
        QImage picture(2000, 1500, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 255 / 2000, y * 255 / 1500, (x ^ y) & 0xFF));
        const QString source = QDir(dir.path()).filePath(QStringLiteral("source.jpg"));
        picture.save(source, "JPG", 85);
        const ImportResult added = wait(toFuture(photos->addFromPaths(vehicleId, QStringList(kPhotos, source))));
        if (added.added != kPhotos)
            throw std::runtime_error("the photos did not go in");
    }
};

// Made on first use, gone before the application.
std::unique_ptr<Garage> made;

Garage &garage()
{
    if (!made)
        made = std::make_unique<Garage>();
    return *made;
}

ShellServices servicesOf(Garage &g)
{
    ShellServices services(*g.repo, g.clock, g.preferences);
    services.photoService = g.photos.get();
    return services;
}

// What the application has done before the owner opens a vehicle: the list of vehicles
// painted once (one pane, so that it opens no page of its own). The milliseconds it took.
double showTheListFirst(const ShellServices &services)
{
    QElapsedTimer clock;
    clock.start();
    auto list = std::make_unique<VehicleListScreen>(services, LockAction());
    list->resize(600, 800);
    list->show();
    waitUntil([&] { return list->rows().size() == 1; });
    list->repaint();
    const double took = double(clock.elapsed());
    list.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return took;
}

void BM_OpenDetailScreen(benchmark::State &state)
{
    Garage &g = garage();
    const ShellServices services = servicesOf(g);
    const double coldStart = showTheListFirst(services);
    double firstFrame = 0, allDecoded = 0, longestStall = 0, firstOpenStall = -1;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 stall = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceTick.restart());
        });

        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        probe.start();
        // A fresh screen decodes afresh: it makes its own picture store without the shell's.
        auto screen = std::make_unique<VehicleDetailScreen>(services, g.vehicleId, std::function<void()>());
        screen->resize(1000, 800);
        screen->show();
        waitUntil([&] {
            return screen->state() == VehicleDetailScreen::State::vehicle &&
                   screen->photoSection()->thumbnails().size() == kPhotos;
        });
        screen->repaint();
        const qint64 frame = clock.elapsed();
        waitUntil([&] {
            if (!screen->headerShowsPhoto())
                return false;
            for (PhotoThumbnail *thumbnail : screen->photoSection()->thumbnails())
                if (thumbnail->image()->state() == PhotoImage::State::loading)
                    return false;
            return true;
        });
        const qint64 decoded = clock.elapsed();
        probe.stop();
        stall = std::max(stall, sinceTick.elapsed());
        state.SetIterationTime(double(frame) / 1000);
        firstFrame += double(frame);
        allDecoded += double(decoded);
        if (firstOpenStall < 0)
            firstOpenStall = double(stall);
        else
            longestStall = std::max(longestStall, double(stall));
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double runs = double(state.iterations());
    state.counters["first_frame_ms"] = firstFrame / runs;
    state.counters["all_decoded_ms"] = allDecoded / runs;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["first_open_stall_ms"] = firstOpenStall;
    state.counters["cold_start_ms"] = coldStart;
}
BENCHMARK(BM_OpenDetailScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeliveryAfterAddingOneRecord(benchmark::State &state)
{
    Garage &g = garage();
    const ShellServices services = servicesOf(g);
    auto screen = std::make_unique<VehicleDetailScreen>(services, g.vehicleId, std::function<void()>());
    screen->resize(1000, 800);
    screen->show();
    FuelSection *fuel = screen->findChild<FuelSection *>();
    waitUntil([&] { return screen->state() == VehicleDetailScreen::State::vehicle && !fuel->rowLines().isEmpty(); });
    const auto rows = [fuel] {
        QList<QPointer<QWidget>> list;
        for (QPushButton *remove : fuel->deleteButtons())
            list.append(remove->parentWidget());
        return list;
    };
    double total = 0, remade = 0, longest = 0;
    int added = 0;
    QDateTime date(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        const QList<QPointer<QWidget>> before = rows();
        FuelRecordDraft draft;
        date = date.addDays(1);
        draft.date = date;
        draft.kind = storedFuelKind(FuelKind::fuel);
        draft.quantity = 40;
        const QString title = formatDate(date);
        bench::StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        (void)g.repo->addFuelRecord(g.vehicleId, draft);
        waitUntil([&] { return fuel->rowLines().front().front().startsWith(title); });
        const qint64 shown = clock.elapsed();
        probe.stop();
        state.SetIterationTime(double(shown) / 1000);
        total += double(shown);
        longest = std::max(longest, probe.wallMs());
        for (const QPointer<QWidget> &row : rows())
            if (!before.contains(row))
                ++remade;
        ++added;
    }
    state.counters["delivery_ms"] = total / added;
    state.counters["rows_made"] = remade / added;
    state.counters["longest_stall_ms"] = longest;
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_DeliveryAfterAddingOneRecord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return peld::bench::runWidgetBenchmarks(argc, argv, [] { made.reset(); });
}
