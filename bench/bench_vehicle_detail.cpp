// Opening the detail screen of a vehicle with 5,000 fuel records and 200 photos, on the
// offscreen platform with real files and a real database.
//
// Counters (milliseconds):
// - first_frame: from making the screen until its page shows the vehicle with all 200
//   photos in its grid and a whole frame of it has been painted (goal: at most 150);
// - all_decoded: until every picture drawn on the page (the thumbnails in view and the
//   header) is decoded;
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
//
// A long history: a vehicle with 20,000 service records and 20,000 fill-ups.
// BM_OpenLongHistory opens its page (goals in brackets):
// - first_frame_ms: until the page shows the vehicle and a whole frame of it has been
//   painted (at most 150), and baseline_first_frame_ms, the same for a plain QListView over
//   the same 20,000 service rows already in memory; first_frame_ratio is the one over the
//   other; lists_shown_ms: until both lists are read and painted;
// - longest_stall_ms: the longest the interface thread went without serving a 1 ms timer,
//   from making the screen until it is idle, "Show all" of the fuel log and the move to the
//   end included (under 50);
// - busy_until_ms: from making the screen until the interface thread last spent more than
//   5 ms of a 50 ms stretch working, watched for 2 s (within 1,000);
// - show_all_ms: from pressing "Show all 20000" until the 20,000 fill-ups are painted;
// - oldest_shown_ms: from moving the page and the list to their ends until the oldest
//   service record is painted in view (at most 100), and baseline_oldest_shown_ms for the plain QListView.
// - page_scroll_after_open: how far down the page stands once it is open and idle, in
//   pixels (0: it opens at its top, as a short page does).
// BM_AddOneServiceRecord adds one record to that open page each run: delivery_ms (at most
// 30) and rows_made (1).
// A vehicle with 5,000 photos (40 distinct pictures of 400 x 300) and 5,000 documents.
// BM_OpenManyFiles opens its page: first_frame_ms, until the page shows the vehicle with
// every photo and document in its list and a whole frame of it has been painted, and
// baseline_first_frame_ms, the same for a plain QListView over 10,000 rows of the same
// names already in memory (first_frame_ratio the one over the other); pictures_made and
// document_rows_made, the thumbnails and rows drawn for that frame; longest_stall_ms.
// BM_AddOnePhoto and BM_AddOneDocument add one to that open page each run: delivery_ms
// (from the write until the new one is in the list and painted), made (pictures or rows
// made for it: none while it is out of view), longest_stall_ms.
// BM_VehicleListPhotoDelivery: 500 vehicles in the list, each with a photo; one photo is
// added each run: delivery_ms, from the write until the vehicle's row shows the new photo
// (at most 30), rows_made (1) and longest_stall_ms.

#include "core/task_future.h"
#include "ui/records/insurance_edit_screen.h"
#include "frame/preferences/app_preferences.h"
#include "frame/preferences/last_folders.h"
#include "platform/clipboard.h"
#include "platform/document_opener.h"
#include "qt_benchmark.h"
#include "raw_fuel_insert.h"
#include "stall_probe.h"
#include "frame/format/date_format.h"
#include "core/delay.h"
#include "core/settings_store.h"
#include "frame/preferences/lead_times.h"
#include "frame/sample/sample_mode.h"
#include "platform/desktop_notifier.h"
#include "records/document_service.h"
#include "records/location_type_service.h"
#include "records/photo_service.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "reminders/desktop_notification_service.h"
#include "store/db_safety.h"
#include "sync/sync_busy.h"
#include "sync/sync_service.h"
#include "ui/vehicles/photo_image_cache.h"
#include "store/app_database.h"
#include "store/sqlite_vehicle_repository.h"
#include "ui/common/dialog_file_picker.h"
#include "ui/common/dialog_save_location_picker.h"
#include "ui/common/open_address.h"
#include "ui/common/theme.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_rows_view.h"
#include "ui/services/shell_services.h"
#include "ui/vehicles/fuel_section.h"
#include "ui/vehicles/document_section.h"
#include "ui/vehicles/photo_grid_view.h"
#include "ui/vehicles/photo_image.h"
#include "ui/vehicles/photo_picture.h"
#include "ui/vehicles/photo_section.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <memory>

using namespace peld;
using peld::bench::wait;
using peld::bench::waitUntil;

namespace {

constexpr int kFuelRecords = 5000;
constexpr int kPhotos = 200;

// A database and repository in a folder of their own, with the preferences a screen reads.
// What a task gives, once it is through.
template <typename T>
T finished(QCoro::Task<T> task)
{
    std::optional<T> result;
    [](std::optional<T> &into, QCoro::Task<T> running) -> QCoro::Task<void> {
        into = co_await std::move(running);
    }(result, std::move(task));
    waitUntil([&] { return result.has_value(); });
    return std::move(*result);
}

// A notifier that shows nothing: the benchmarks never start the notifications.
class SilentNotifier final : public DesktopNotifier {
public:
    QCoro::Task<void> setUp(const QString &) override { co_return; }
    QCoro::Task<void> show(const QString &, const QString &) override { co_return; }
};

// The services the shell is given beside the records and the photos, real ones in `folder`.
struct ShellRest {
    ShellRest(SqliteVehicleRepository &repository, AppDatabase &database, const QString &folder, const Clock &clock,
              const PhotoService &photos)
        : paths(AppPaths::under(folder)), settings(QDir(folder).filePath(QStringLiteral("settings.json"))),
          documents(finished(DocumentService::createIn(repository, QDir(folder).filePath(QStringLiteral("documents"))))),
          notifications(finished(DesktopNotificationService::create({.repository = repository,
                                                                     .settings = settings,
                                                                     .notifier = notifier,
                                                                     .leadTimes = leadTimes,
                                                                     .clock = clock,
                                                                     .delay = Delay::system()}))),
          vehicleTypes(settings, clock), locationTypes(settings, clock), vehicleMakes(settings, vehicleTypes, clock),
          sync(database, vehicleTypes, locationTypes, &vehicleMakes,
               SyncService::Folders{photos.folder(), documents->folder(), DbSafety::backupsFolder(paths)}, syncBusy,
               clock),
          safety(paths)
    {
    }

    ShellServices::Parts parts(PhotoService &photos)
    {
        return {.photos = photos,
                .documents = *documents,
                .notifications = *notifications,
                .vehicleTypes = vehicleTypes,
                .locationTypes = locationTypes,
                .vehicleMakes = vehicleMakes,
                .sync = sync,
                .photoImages = photoImages,
                .settings = settings,
                .sampleMode = sampleMode,
                .dbSafety = safety};
    }

    AppPaths paths;
    SettingsStore settings;
    std::unique_ptr<DocumentService> documents;
    SilentNotifier notifier;
    LeadTimes leadTimes;
    std::unique_ptr<DesktopNotificationService> notifications;
    VehicleTypeService vehicleTypes;
    LocationTypeService locationTypes;
    VehicleMakeService vehicleMakes;
    SyncBusy syncBusy;
    SyncService sync;
    PhotoImageCache photoImages;
    SampleMode sampleMode;
    DbSafety safety;
};

struct BenchStore {
    QTemporaryDir dir;
    SystemClock clock;
    AppPreferences preferences;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<SqliteVehicleRepository> repo;
    std::unique_ptr<PhotoService> noPhotos; // the photo service of a store that has none
    std::unique_ptr<ShellRest> rest;

    BenchStore()
        : db(std::make_unique<AppDatabase>(AppPaths::under(dir.path()), SystemClock::instance())),
          repo(std::make_unique<SqliteVehicleRepository>(*db, clock))
    {
    }

    std::unique_ptr<PhotoService> makePhotos()
    {
        std::unique_ptr<PhotoService> made;
        bool created = false;
        auto making = [&]() -> QCoro::Task<void> {
            made = co_await PhotoService::createIn(*repo, QDir(dir.path()).filePath(QStringLiteral("photos")));
            created = true;
        }();
        waitUntil([&] { return created; });
        return made;
    }
};

VehicleDraft carDraft(const QString &make, const QString &model, const QString &engine, const QString &drive,
                      int year, const QString &colour)
{
    VehicleDraft d;
    d.vehicleType = QStringLiteral("Car");
    d.make = make;
    d.model = model;
    d.engineType = engine;
    d.gearbox = QStringLiteral("Manual");
    d.drive = drive;
    d.yearManufactured = year;
    d.colour = colour;
    return d;
}

struct Garage : BenchStore {
    std::unique_ptr<PhotoService> photos;
    QString vehicleId;

    Garage()
    {
        vehicleId = wait(repo->saveVehicle(carDraft(QStringLiteral("Skoda"), QStringLiteral("Octavia"),
                                                    QStringLiteral("Petrol"), QStringLiteral("FWD"), 2019,
                                                    QStringLiteral("Grey")),
                                           std::nullopt));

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

        photos = makePhotos();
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

// The platform's own pickers and openers; the benchmark never opens them.
PlatformPickers realPlatform()
{
    static LastFolders folders{QDir::tempPath()};
    static SystemClipboard clipboard;
    static DialogFilePicker files{&folders};
    static DialogSaveLocationPicker saveLocation{&folders};
    static SystemDocumentOpener opener;
    return PlatformPickers(clipboard, files, saveLocation, opener, folders, openWithPlatform);
}

// What the shell is given over `store`, its photos those of `photos` (an empty folder
// when none).
ShellServices servicesOver(BenchStore &store, PhotoService *photos = nullptr)
{
    if (!photos) {
        if (!store.noPhotos)
            store.noPhotos = store.makePhotos();
        photos = store.noPhotos.get();
    }
    if (!store.rest)
        store.rest = std::make_unique<ShellRest>(*store.repo, *store.db, store.dir.path(), store.clock, *photos);
    return ShellServices(*store.repo, store.clock, store.preferences, realPlatform(), store.rest->parts(*photos),
                         &openInsuranceForVehicle);
}

ShellServices servicesOf(Garage &g) { return servicesOver(g, g.photos.get()); }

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
        // A fresh screen decodes afresh: the shared picture store is emptied first.
        services.photoImages().clear();
        auto screen = std::make_unique<VehicleDetailScreen>(services, g.vehicleId, std::function<void()>());
        screen->resize(1000, 800);
        screen->show();
        waitUntil([&] {
            return screen->state() == VehicleDetailScreen::State::vehicle &&
                   screen->photoSection()->grid()->model()->rowCount() == kPhotos;
        });
        screen->repaint();
        const qint64 frame = clock.elapsed();
        waitUntil([&] {
            if (!screen->headerShowsPhoto())
                return false;
            PhotoGridView *grid = screen->photoSection()->grid();
            if (grid->picturesHeld() == 0)
                return false;
            for (int row = 0; row < kPhotos; ++row)
                if (const PhotoPicture *picture = grid->heldPicture(row))
                    if (picture->state() == PhotoPicture::State::loading)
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
    waitUntil([&] { return screen->state() == VehicleDetailScreen::State::vehicle && fuel->rows()->model()->rowCount() > 0; });
    screen->repaint();
    double total = 0, remade = 0, longest = 0;
    int added = 0;
    QDateTime date(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        const int before = fuel->rows()->rowsMade();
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
        waitUntil([&] { return fuel->rows()->look(0).title.startsWith(title); });
        screen->repaint();
        const qint64 shown = clock.elapsed();
        probe.stop();
        state.SetIterationTime(double(shown) / 1000);
        total += double(shown);
        longest = std::max(longest, probe.wallMs());
        remade += fuel->rows()->rowsMade() - before;
        ++added;
    }
    state.counters["delivery_ms"] = total / added;
    state.counters["rows_made"] = remade / added;
    state.counters["longest_stall_ms"] = longest;
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_DeliveryAfterAddingOneRecord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);


// --- a long history -------------------------------------------------------------------

constexpr int kLongHistory = 20000;
constexpr int kListedVehicles = 500;

void rawInsertServiceRecords(SQLite::Database &raw, const QString &vehicleId, const QDateTime &start, int count)
{
    SQLite::Transaction transaction(raw);
    SQLite::Statement insert(raw, R"(INSERT INTO "service_records" ("id", "vehicle_id", "date", "mileage", )"
                                  R"("cost_pence", "garage", "garage_id", "notes", "created_at", "updated_at", )"
                                  R"("deleted_at") VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, NULL))");
    for (int i = 0; i < count; ++i) {
        const qint64 at = start.addDays(i / 3).toSecsSinceEpoch();
        insert.bind(1, QStringLiteral("service-%1").arg(i).toStdString());
        insert.bind(2, vehicleId.toStdString());
        insert.bind(3, int64_t(at));
        insert.bind(4, int64_t(1000 + i * 40));
        insert.bind(5, int64_t(4000 + i % 900));
        insert.bind(6, QStringLiteral("Garage %1").arg(i % 40).toStdString());
        insert.bind(7, QStringLiteral("Oil, filters and a look at the brakes").toStdString());
        insert.bind(8, int64_t(at));
        insert.bind(9, int64_t(at));
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

struct LongHistory : BenchStore {
    QString vehicleId;

    LongHistory()
    {
        vehicleId = wait(repo->saveVehicle(carDraft(QStringLiteral("Volvo"), QStringLiteral("240"),
                                                    QStringLiteral("Petrol"), QStringLiteral("RWD"), 1988,
                                                    QStringLiteral("Blue")),
                                           std::nullopt));
        const QDateTime start(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
        std::vector<FuelRecord> rows;
        for (int i = 0; i < kLongHistory; ++i)
            rows.push_back(bench::syntheticFuelRecord(QStringLiteral("fuel-%1").arg(i), vehicleId, start, i, i / 2));
        SQLite::Database raw(db->filePath().toStdString(), SQLite::OPEN_READWRITE);
        raw.setBusyTimeout(10000);
        bench::rawInsertFuelRecords(raw, rows);
        rawInsertServiceRecords(raw, vehicleId, start, kLongHistory);
    }
};

std::unique_ptr<LongHistory> longMade;

LongHistory &longHistory()
{
    if (!longMade)
        longMade = std::make_unique<LongHistory>();
    return *longMade;
}

// Runs the event loop for `ms`, noting the interface thread's own processor time in each
// 50 ms stretch; gives the end of the last stretch (from `since`) with more than 5 ms of work.
double busyUntil(const QElapsedTimer &since, int ms)
{
    double lastBusy = double(since.elapsed());
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < ms) {
        const double cpu = bench::threadCpuMs();
        QEventLoop stretch;
        QTimer::singleShot(50, &stretch, &QEventLoop::quit);
        stretch.exec();
        if (bench::threadCpuMs() - cpu > 5)
            lastBusy = double(since.elapsed());
    }
    return lastBusy;
}

QScrollArea *pageOf(QWidget *screen) { return screen->findChild<QScrollArea *>(); }

// Whether the last row of `rows` lies in the part of the page in view.
bool lastRowInView(QScrollArea *page, RecordRowsView *rows)
{
    const int last = rows->model()->rowCount() - 1;
    const QRect row = rows->visualRect(rows->model()->index(last, 0));
    const QRect inPage(rows->viewport()->mapTo(page->viewport(), row.topLeft()), row.size());
    return rows->viewport()->rect().contains(row) && page->viewport()->rect().contains(inPage);
}

// Whether anything dark (text) is painted in `widget`: the rows in view are drawn.
bool paintsText(QWidget *widget)
{
    const QImage shot = widget->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                return true;
    return false;
}

struct Baseline {
    double firstFrame = 0;
    double oldestShown = 0;
};

// A plain QListView over the same service rows, in a window of the same size.
Baseline plainListView(const QStringList &rows)
{
    Baseline baseline;
    QElapsedTimer clock;
    clock.start();
    QStringListModel model(rows);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(1000, 800);
    view.show();
    view.repaint();
    baseline.firstFrame = double(clock.elapsed());
    clock.restart();
    view.scrollToBottom();
    view.repaint();
    baseline.oldestShown = double(clock.elapsed());
    return baseline;
}

void BM_OpenLongHistory(benchmark::State &state)
{
    LongHistory &h = longHistory();
    const ShellServices services = servicesOver(h);
    showTheListFirst(services);
    double firstFrame = 0, baselineFrame = 0, longest = 0, busy = 0, showAll = 0, oldest = 0, baselineOldest = 0;
    double openStall = 0, showAllStall = 0, lists = 0, pageScroll = 0;
    for (auto _ : state) {
        bench::StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        auto screen = std::make_unique<VehicleDetailScreen>(services, h.vehicleId, std::function<void()>());
        screen->resize(1000, 800);
        screen->show();
        FuelSection *fuel = screen->findChild<FuelSection *>();
        RecordRowsView *rows = screen->serviceRows();
        waitUntil([&] { return screen->state() == VehicleDetailScreen::State::vehicle; });
        screen->repaint();
        const double frame = double(clock.elapsed());
        waitUntil([&] { return rows->model()->rowCount() == kLongHistory && fuel->rows()->model()->rowCount() > 0; });
        screen->repaint();
        lists += double(clock.elapsed());
        // What is left to do after the lists are in: the probe's own ticks would count as work.
        probe.stop();
        openStall = std::max(openStall, probe.wallMs());
        busy += busyUntil(clock, 2000);
        // The page opens at its top however long the lists below it are.
        pageScroll = std::max(pageScroll, double(pageOf(screen.get())->verticalScrollBar()->value()));
        probe.start();

        QElapsedTimer step;
        step.start();
        fuel->showAllButton()->click();
        waitUntil([&] { return fuel->rows()->model()->rowCount() == kLongHistory; });
        screen->repaint();
        showAll += double(step.elapsed());
        QCoreApplication::processEvents();
        probe.stop();
        showAllStall = std::max(showAllStall, probe.wallMs());
        probe.start();

        QScrollArea *page = pageOf(screen.get());
        step.restart();
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        rows->scrollToBottom();
        screen->repaint();
        waitUntil([&] { return lastRowInView(page, rows); });
        oldest += double(step.elapsed());
        if (!paintsText(page->viewport()))
            throw std::runtime_error("the end of the service history is blank");
        QCoreApplication::processEvents();
        probe.stop();
        longest = std::max({longest, openStall, showAllStall, probe.wallMs()});
        state.SetIterationTime(frame / 1000);
        firstFrame += frame;

        QStringList texts;
        for (int row = 0; row < rows->model()->rowCount(); ++row)
            texts << rows->model()->index(row, 0).data().toString();
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Baseline baseline = plainListView(texts);
        baselineFrame += baseline.firstFrame;
        baselineOldest += baseline.oldestShown;
    }
    const double runs = double(state.iterations());
    state.counters["first_frame_ms"] = firstFrame / runs;
    state.counters["baseline_first_frame_ms"] = baselineFrame / runs;
    state.counters["first_frame_ratio"] = firstFrame / std::max(1.0, baselineFrame);
    state.counters["lists_shown_ms"] = lists / runs;
    state.counters["longest_stall_ms"] = longest;
    state.counters["open_stall_ms"] = openStall;
    state.counters["show_all_stall_ms"] = showAllStall;
    state.counters["busy_until_ms"] = busy / runs;
    state.counters["show_all_ms"] = showAll / runs;
    state.counters["oldest_shown_ms"] = oldest / runs;
    state.counters["baseline_oldest_shown_ms"] = baselineOldest / runs;
    state.counters["page_scroll_after_open"] = pageScroll;
    if (pageScroll != 0)
        state.SkipWithError("the page did not open at its top");
}
BENCHMARK(BM_OpenLongHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddOneServiceRecord(benchmark::State &state)
{
    LongHistory &h = longHistory();
    const ShellServices services = servicesOver(h);
    auto screen = std::make_unique<VehicleDetailScreen>(services, h.vehicleId, std::function<void()>());
    screen->resize(1000, 800);
    screen->show();
    RecordRowsView *rows = screen->serviceRows();
    waitUntil([&] {
        return screen->state() == VehicleDetailScreen::State::vehicle && rows->model()->rowCount() == kLongHistory;
    });
    screen->repaint();
    double total = 0, rowsMade = 0, longest = 0;
    QDateTime date(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        date = date.addDays(1);
        ServiceRecordDraft draft;
        draft.date = date;
        draft.garage = QStringLiteral("Garage");
        const QString title = formatDate(date);
        const int before = rows->rowsMade();
        bench::StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        (void)h.repo->addServiceRecord(h.vehicleId, draft);
        waitUntil([&] { return rows->model()->rowCount() > 0 && rows->look(0).title.startsWith(title); });
        screen->repaint();
        const double shown = double(clock.elapsed());
        probe.stop();
        state.SetIterationTime(shown / 1000);
        total += shown;
        rowsMade += rows->rowsMade() - before;
        longest = std::max(longest, probe.wallMs());
    }
    const double runs = double(state.iterations());
    state.counters["delivery_ms"] = total / runs;
    state.counters["rows_made"] = rowsMade / runs;
    state.counters["longest_stall_ms"] = longest;
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_AddOneServiceRecord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// --- many photos and documents -------------------------------------------------------

constexpr int kManyFiles = 5000;
constexpr int kDistinctPictures = 40;

struct ManyFiles : BenchStore {
    std::unique_ptr<PhotoService> photos;
    QString vehicleId;
    QStringList storedPictures;
    // How many of each the vehicle has (the runs below add some).
    int photoCount = kManyFiles;
    int documentCount = kManyFiles;

    ManyFiles()
    {
        vehicleId = wait(repo->saveVehicle(carDraft(QStringLiteral("Land Rover"), QStringLiteral("Defender"),
                                                    QStringLiteral("Diesel"), QStringLiteral("4WD"), 1996,
                                                    QStringLiteral("Green")),
                                           std::nullopt));
        photos = makePhotos();
        QStringList sources;
        for (int i = 0; i < kDistinctPictures; ++i) {
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 9, 160, 200));
            sources << QDir(dir.path()).filePath(QStringLiteral("source-%1.jpg").arg(i));
            picture.save(sources.back(), "JPG", 85);
        }
        if (wait(toFuture(photos->addFromPaths(vehicleId, sources))).added != kDistinctPictures)
            throw std::runtime_error("the photos did not go in");
        for (const VehiclePhoto &photo : wait(firstDelivery(repo->watchPhotos(nullptr, vehicleId))))
            storedPictures << photo.fileName;
        // The rest go in raw, through a second connection to the same file, sharing the
        // stored pictures; the documents' files are not needed to list them.
        SQLite::Database raw(db->filePath().toStdString(), SQLite::OPEN_READWRITE);
        raw.setBusyTimeout(10000);
        SQLite::Transaction transaction(raw);
        SQLite::Statement photo(raw, R"(INSERT INTO "vehicle_photos" ("id", "vehicle_id", "file_name", "is_main", )"
                                     R"("created_at", "updated_at", "deleted_at") VALUES (?, ?, ?, 0, ?, ?, NULL))");
        SQLite::Statement document(raw, R"(INSERT INTO "vehicle_documents" ("id", "vehicle_id", "file_name", )"
                                        R"("original_name", "title", "category", "size_bytes", "created_at", )"
                                        R"("updated_at", "deleted_at") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL))");
        const qint64 start = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        for (int i = 0; i < kManyFiles; ++i) {
            const qint64 at = start + i * 3600;
            if (i >= kDistinctPictures) {
                photo.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
                photo.bind(2, vehicleId.toStdString());
                photo.bind(3, storedPictures.at(i % kDistinctPictures).toStdString());
                photo.bind(4, int64_t(at));
                photo.bind(5, int64_t(at));
                photo.exec();
                photo.reset();
            }
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            document.bind(1, id.toStdString());
            document.bind(2, vehicleId.toStdString());
            document.bind(3, (id + QStringLiteral(".pdf")).toStdString());
            document.bind(4, QStringLiteral("scan-%1.pdf").arg(i).toStdString());
            document.bind(5, QStringLiteral("Invoice %1").arg(i).toStdString());
            document.bind(6, QStringLiteral("Service invoice").toStdString());
            document.bind(7, int64_t(20000 + i));
            document.bind(8, int64_t(at));
            document.bind(9, int64_t(at));
            document.exec();
            document.reset();
        }
        transaction.commit();
    }
};

std::unique_ptr<ManyFiles> manyMade;

ManyFiles &manyFiles()
{
    if (!manyMade)
        manyMade = std::make_unique<ManyFiles>();
    return *manyMade;
}

ShellServices servicesOf(ManyFiles &m) { return servicesOver(m, m.photos.get()); }

// The detail screen of the vehicle, open with both of its long lists in.
std::unique_ptr<VehicleDetailScreen> openManyFiles(ManyFiles &m, const ShellServices &services)
{
    auto screen = std::make_unique<VehicleDetailScreen>(services, m.vehicleId, std::function<void()>());
    screen->resize(1000, 800);
    screen->show();
    waitUntil([&] {
        return screen->state() == VehicleDetailScreen::State::vehicle &&
               screen->photoSection()->grid()->model()->rowCount() == m.photoCount &&
               screen->documentSection()->rows()->model()->rowCount() == m.documentCount;
    });
    screen->repaint();
    return screen;
}

void BM_OpenManyFiles(benchmark::State &state)
{
    ManyFiles &m = manyFiles();
    const ShellServices services = servicesOf(m);
    showTheListFirst(services);
    double firstFrame = 0, baselineFrame = 0, longest = 0, pictures = 0, documentRows = 0;
    for (auto _ : state) {
        bench::StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        services.photoImages().clear(); // every run decodes afresh, as a screen of its own did
        std::unique_ptr<VehicleDetailScreen> screen = openManyFiles(m, services);
        const double frame = double(clock.elapsed());
        QCoreApplication::processEvents();
        probe.stop();
        longest = std::max(longest, probe.wallMs());
        state.SetIterationTime(frame / 1000);
        firstFrame += frame;
        pictures += screen->photoSection()->grid()->picturesMade();
        documentRows += screen->documentSection()->rows()->rowsMade();

        QStringList texts;
        for (const VehicleDocument &document : screen->documentSection()->documents())
            texts << document.title << document.fileName;
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        baselineFrame += plainListView(texts).firstFrame;
    }
    const double runs = double(state.iterations());
    state.counters["first_frame_ms"] = firstFrame / runs;
    state.counters["baseline_first_frame_ms"] = baselineFrame / runs;
    state.counters["first_frame_ratio"] = firstFrame / std::max(1.0, baselineFrame);
    state.counters["pictures_made"] = pictures / runs;
    state.counters["document_rows_made"] = documentRows / runs;
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_OpenManyFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Adds one photo or document to the open page each run, through `add`, and waits for
// `shown`; `madeCount` counts what the page has made.
template <typename Add, typename Shown, typename Made>
void addOneToManyFiles(benchmark::State &state, Add add, Shown shown, Made madeCount)
{
    ManyFiles &m = manyFiles();
    const ShellServices services = servicesOf(m);
    std::unique_ptr<VehicleDetailScreen> screen = openManyFiles(m, services);
    double total = 0, madeForIt = 0, longest = 0;
    int run = 0;
    for (auto _ : state) {
        const int before = madeCount(*screen);
        bench::StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        add(m, run);
        waitUntil([&] { return shown(m, *screen, run); });
        screen->repaint();
        const double took = double(clock.elapsed());
        probe.stop();
        state.SetIterationTime(took / 1000);
        total += took;
        madeForIt += madeCount(*screen) - before;
        longest = std::max(longest, probe.wallMs());
        ++run;
    }
    const double runs = double(state.iterations());
    state.counters["delivery_ms"] = total / runs;
    state.counters["made"] = madeForIt / runs;
    state.counters["longest_stall_ms"] = longest;
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_AddOnePhoto(benchmark::State &state)
{
    addOneToManyFiles(
        state,
        [](ManyFiles &m, int run) {
            (void)m.repo->addPhoto(m.vehicleId, m.storedPictures.at(run % kDistinctPictures));
            ++m.photoCount;
        },
        [](ManyFiles &m, VehicleDetailScreen &screen, int) {
            return screen.photoSection()->grid()->model()->rowCount() == m.photoCount;
        },
        [](VehicleDetailScreen &screen) { return screen.photoSection()->grid()->picturesMade(); });
}
BENCHMARK(BM_AddOnePhoto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AddOneDocument(benchmark::State &state)
{
    addOneToManyFiles(
        state,
        [](ManyFiles &m, int run) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            (void)m.repo->addDocument(m.vehicleId, id + QStringLiteral(".pdf"), QStringLiteral("added.pdf"),
                                      QStringLiteral("Added %1").arg(run), QStringLiteral("Receipt"), 1000);
            ++m.documentCount;
        },
        [](ManyFiles &m, VehicleDetailScreen &screen, int) {
            return screen.documentSection()->rows()->model()->rowCount() == m.documentCount;
        },
        [](VehicleDetailScreen &screen) { return screen.documentSection()->rows()->rowsMade(); });
}
BENCHMARK(BM_AddOneDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

struct ListedVehicles : BenchStore {
    std::unique_ptr<PhotoService> photos;
    QStringList ids;
    QString picture;

    ListedVehicles()
    {
        photos = makePhotos();
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x66, 0x99));
        picture = QDir(dir.path()).filePath(QStringLiteral("car.jpg"));
        image.save(picture, "JPG", 85);
        for (int i = 0; i < kListedVehicles; ++i) {
            ids << wait(repo->saveVehicle(carDraft(QStringLiteral("Make %1").arg(i), QStringLiteral("Model"),
                                                   QStringLiteral("Diesel"), QStringLiteral("FWD"), 2000 + i % 25,
                                                   QStringLiteral("Red")),
                                          std::nullopt));
            wait(toFuture(photos->addFromPaths(ids.back(), {picture})));
        }
    }
};

void BM_VehicleListPhotoDelivery(benchmark::State &state)
{
    ListedVehicles listed;
    const ShellServices services = servicesOver(listed, listed.photos.get());
    auto list = std::make_unique<VehicleListScreen>(services, LockAction());
    list->resize(600, 800);
    list->show();
    waitUntil([&] { return list->rows().size() == kListedVehicles; });
    list->repaint();
    double total = 0, remade = 0, longest = 0;
    int next = 0;
    for (auto _ : state) {
        const QString id = listed.ids.at(next++ % kListedVehicles);
        QList<QPointer<QWidget>> before;
        for (VehicleRow *row : list->rows())
            before.append(row);
        const QString shownFile = list->row(id)->avatar()->photo()->photo().fileName;
        // The new photo becomes the vehicle's main one: it is the only one marked so.
        bench::StallProbe probe;
        QElapsedTimer clock;
        bool written = false;
        auto adding = [&]() -> QCoro::Task<void> {
            co_await listed.photos->addFromPaths(id, {listed.picture});
            written = true;
        }();
        waitUntil([&] { return written; });
        const QList<VehiclePhoto> ofVehicle = [&] {
            QList<VehiclePhoto> found;
            for (const VehiclePhoto &p : wait(firstDelivery(listed.repo->watchPhotos(nullptr, id))))
                found << p;
            return found;
        }();
        clock.start();
        probe.start();
        (void)listed.repo->setMainPhoto(id, ofVehicle.back().id);
        waitUntil([&] {
            VehicleRow *row = list->row(id);
            return row && row->avatar()->photo() && row->avatar()->photo()->photo().fileName != shownFile;
        });
        list->repaint();
        const double shown = double(clock.elapsed());
        probe.stop();
        state.SetIterationTime(shown / 1000);
        total += shown;
        longest = std::max(longest, probe.wallMs());
        for (VehicleRow *row : list->rows())
            if (!before.contains(row))
                ++remade;
    }
    const double runs = double(state.iterations());
    state.counters["delivery_ms"] = total / runs;
    state.counters["rows_made"] = remade / runs;
    state.counters["longest_stall_ms"] = longest;
    list.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_VehicleListPhotoDelivery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return peld::bench::runWidgetBenchmarks(argc, argv, [] {
        made.reset();
        longMade.reset();
    });
}
