#include "frame/format/date_format.h"
#include "support/open_dialog.h"
#include "support/record_rows.h"
#include "support/shown_notice.h"
#include "support/test_pictures.h"
#include "support/vehicle_files_fixture.h"
#include "ui/kit/navigator.h"
#include "ui/common/notice_host.h"
#include "ui/vehicles/photo_drop_zone.h"
#include "ui/vehicles/photo_grid_view.h"
#include "ui/vehicles/photo_image.h"
#include "ui/vehicles/photo_image_cache.h"
#include "ui/vehicles/photo_picture.h"
#include "ui/vehicles/photo_section.h"
#include "ui/vehicles/photo_viewer.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace peld;
using namespace peld::test;

namespace {

// The notice the window shows now, or the one waiting first.
QString shownNotice(QWidget *w) { return NoticeHost::of(w)->current(); }

// Adds the pictures one after another, a second apart, so their order is certain.
void addPhotos(VehicleFilesFixture &f, const QStringList &paths)
{
    for (const QString &path : paths) {
        await(f.photos->addFromPaths(f.vehicleId, {path}));
        f.advanceSeconds(1);
    }
    settle(*f.db);
}

VehicleDetailScreen *openDetail(VehicleFilesFixture &f)
{
    return f.open(new VehicleDetailScreen(f.services(), f.vehicleId, {}));
}

PhotoViewerScreen *openViewer(VehicleFilesFixture &f, VehicleDetailScreen *detail, int index)
{
    detail->photoSection()->openViewer(index);
    auto *viewer = f.top<PhotoViewerScreen>();
    if (!viewer)
        throw std::runtime_error("no viewer opened");
    settle(*f.db);
    return viewer;
}

int shownPhotos(PhotoSection *section) { return section->grid()->model()->rowCount(); }

// The thumbnails' pictures in list order, each made as it is drawn.
QList<PhotoPicture *> pictures(PhotoSection *section)
{
    QList<PhotoPicture *> list;
    for (int row = 0; row < shownPhotos(section); ++row)
        list << section->grid()->picture(row);
    return list;
}

void confirmDeletion()
{
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    dialog->findChild<QPushButton *>(QStringLiteral("accept"))->click();
}

void dragOnto(QWidget *target, QEvent::Type type, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    } else if (type == QEvent::Drop) {
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    } else {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(target, &event);
    }
}

} // namespace

class TestPhotoSection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importNotice_data();
    void importNotice();
    void aPhotoThatCannotBeCopiedNamesTheFailure();
    void everyPhotoKindIsTakenAndShown_data();
    void everyPhotoKindIsTakenAndShown();
    void aPhonePhotoShowsUpright_data();
    void aPhonePhotoShowsUpright();
    void aOneBitPictureKeepsItsColoursWhenScaled_data();
    void aOneBitPictureKeepsItsColoursWhenScaled();
    void pickerAnswers_data();
    void pickerAnswers();
    void thumbnailsFollowTheListWithTheStarOnTheMain();
    void viewerSetsTheMainPhoto();
    void deletingAPhotoShowsTheOneInItsPlace_data();
    void deletingAPhotoShowsTheOneInItsPlace();
    void deletingTheOnlyPhotoClosesTheViewer();
    void missingOrDamagedFileShowsTheBrokenPicture();
    void dropZoneCoversWhileDraggingAndTakesOnlyLocalFiles();
};

void TestPhotoSection::importNotice_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("stored");
    QTest::newRow("nothing given") << QStringList() << QString() << 0;
    QTest::newRow("one") << QStringList{QStringLiteral("a.jpg")} << QStringLiteral("Added 1 photo") << 1;
    QTest::newRow("two and a TIFF")
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.tiff"), QStringLiteral("c.PNG")}
        << QStringLiteral("Added 2 photos (1 skipped - only JPG, PNG, WebP, GIF and BMP work)") << 2;
    QTest::newRow("only gone files") << QStringList{QStringLiteral("gone-1.jpg"), QStringLiteral("gone-2.png")}
                                     << QStringLiteral("No photos added (2 skipped - only JPG, PNG, WebP, GIF and BMP work)")
                                     << 0;
    QTest::newRow("text named .png") << QStringList{QStringLiteral("text-notes.png")}
                                     << QStringLiteral("No photos added. 1 file was not a picture.") << 0;
    QTest::newRow("a picture, two texts, a TIFF and a link")
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("text-1.jpg"), QStringLiteral("b.tiff"),
                       QStringLiteral("text-2.gif"), QStringLiteral("link-c.jpg")}
        << QStringLiteral("Added 1 photo (1 skipped - only JPG, PNG, WebP, GIF and BMP work). 2 files were not "
                          "pictures. 1 file was a link to another file and was not added.")
        << 1;
}

void TestPhotoSection::importNotice()
{
    QFETCH(QStringList, names);
    QFETCH(QString, notice);
    QFETCH(int, stored);
    VehicleFilesFixture f;
    auto *detail = openDetail(f);
    QStringList paths;
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("link-"))) {
            paths << f.dir.filePath(name);
            QVERIFY(QFile::link(f.picture(QStringLiteral("target.jpg")), paths.last()));
            continue;
        }
        paths << (name.startsWith(QLatin1String("gone")) ? f.dir.filePath(name)
                  : name.startsWith(QLatin1String("text-")) ? f.file(name, QByteArrayLiteral("not a picture"))
                  : name.endsWith(QLatin1String(".tiff"))   ? f.file(name, QByteArrayLiteral("II*\0"))
                                                            : f.picture(name));
    }
    importDroppedFiles(detail, *f.photos, f.vehicleId, paths);
    if (notice.isEmpty()) {
        settle(*f.db);
        QCOMPARE(shownNotice(detail), QString());
    } else {
        QTRY_COMPARE(shownNotice(detail), notice);
    }
    QCOMPARE(int(f.storedPhotos().size()), stored);
    QTRY_COMPARE(shownPhotos(detail->photoSection()), stored);
}

void TestPhotoSection::aPhotoThatCannotBeCopiedNamesTheFailure()
{
    VehicleFilesFixture f;
    // A copy that fails as a full disk does.
    const std::unique_ptr<PhotoService> full =
        await(PhotoService::createIn(f.repo, f.dir.filePath(QStringLiteral("full")), [](const QString &, const QString &, CopyProgress &) {
            return std::optional<QString>(QStringLiteral("No space left on device"));
        }));
    auto *detail = openDetail(f);
    importDroppedFiles(detail, *full, f.vehicleId, {f.picture(QStringLiteral("a.jpg")), f.picture(QStringLiteral("b.png"))});
    QTRY_COMPARE(shownNotice(detail), QStringLiteral("No photos added. Could not add 2 photos: No space left on device."));
    QVERIFY(f.storedPhotos().empty());
}

void TestPhotoSection::everyPhotoKindIsTakenAndShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QColor green(0, 160, 0);
    QTest::newRow("jpg") << "a.jpg" << pictureBytes("jpeg", green);
    QTest::newRow("jpeg") << "a.jpeg" << pictureBytes("jpeg", green);
    QTest::newRow("png") << "a.png" << pictureBytes("png", green);
    // The WebP reader and writer come with qt6-image-formats-plugins, which PELD needs.
    QTest::newRow("webp") << "a.webp" << pictureBytes("webp", green);
    QTest::newRow("gif") << "a.gif" << redPixelGif();
    QTest::newRow("bmp") << "a.bmp" << pictureBytes("bmp", green);
}

void TestPhotoSection::everyPhotoKindIsTakenAndShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    VehicleFilesFixture f;
    const ImportResult result = await(f.photos->addFromPaths(f.vehicleId, {f.file(name, bytes)}));
    QCOMPARE(result.added, 1);
    const std::vector<VehiclePhoto> stored = f.storedPhotos();
    QCOMPARE(stored.size(), 1u);
    QImage source;
    QVERIFY(source.loadFromData(bytes));
    const QImage shown = PhotoImageCache::decode(*f.photos->fileFor(stored.front()), 330);
    QCOMPARE(shown.size(), source.size());
    const QColor expected = source.pixelColor(0, 0);
    const QColor seen = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    QVERIFY2(qAbs(seen.red() - expected.red()) < 8 && qAbs(seen.green() - expected.green()) < 8 &&
                 qAbs(seen.blue() - expected.blue()) < 8,
             qPrintable(seen.name()));
}

void TestPhotoSection::aPhonePhotoShowsUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("width");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        QTest::addRow("orientation %d, a thumbnail", orientation) << orientation << 330;
        QTest::addRow("orientation %d, whole", orientation) << orientation << 0;
    }
}

// The grid, the avatar and the viewer decode through the cache: upright at the width asked
// for, whichever way the camera stored it.
void TestPhotoSection::aPhonePhotoShowsUpright()
{
    QFETCH(int, orientation);
    QFETCH(int, width);
    VehicleFilesFixture f;
    const QString file = f.file(QStringLiteral("phone.jpg"), orientedJpeg(orientation, 600));
    const QImage shown = PhotoImageCache::decode(file, width);
    const QSize expected = width > 0 ? QSize(width, width * 2 / 3) : QSize(600, 400);
    QCOMPARE(shown.size(), expected);
    const QColor corner = shown.pixelColor(shown.width() / 16, shown.height() / 16);
    const QColor opposite = shown.pixelColor(shown.width() * 15 / 16, shown.height() * 15 / 16);
    QVERIFY2(corner.red() > 200 && corner.blue() < 60, qPrintable(corner.name()));
    QVERIFY2(opposite.blue() > 200 && opposite.red() < 60, qPrintable(opposite.name()));
}

void TestPhotoSection::aOneBitPictureKeepsItsColoursWhenScaled_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("width");
    QTest::newRow("PNG at a quarter") << QByteArray("png") << 100;
    QTest::newRow("PNG at 7 pixels") << QByteArray("png") << 7;
    QTest::newRow("PNG at its own size") << QByteArray("png") << 400;
    QTest::newRow("BMP at a quarter") << QByteArray("bmp") << 100;
}

void TestPhotoSection::aOneBitPictureKeepsItsColoursWhenScaled()
{
    QFETCH(QByteArray, format);
    QFETCH(int, width);
    VehicleFilesFixture f;
    const QString file = f.file(QStringLiteral("mono.") + QString::fromLatin1(format),
                                redBlueOneBitPicture(format.constData()));
    const QImage shown = PhotoImageCache::decode(file, width);
    QCOMPARE(shown.width(), width);
    QCOMPARE(shown.height(), (width + 1) / 2);
    QCOMPARE(shown.pixelColor(0, shown.height() / 2), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(width - 1, shown.height() / 2), QColor(Qt::blue));
}

void TestPhotoSection::pickerAnswers_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("failWith");
    QTest::addColumn<QString>("notice");
    QTest::newRow("cancelled") << QStringList() << QString() << QString();
    QTest::newRow("no picker") << QStringList() << QStringLiteral("No file dialog is available.")
                               << QStringLiteral("Could not open picker: No file dialog is available.");
    // A picture of a share without a local path is not a file of this computer.
    QTest::newRow("not local") << QStringList{QStringLiteral("smb://nas/photos/a.jpg")} << QString() << QString();
    QTest::newRow("one picked") << QStringList{QStringLiteral("a.jpg")} << QString() << QStringLiteral("Added 1 photo");
}

void TestPhotoSection::pickerAnswers()
{
    QFETCH(QStringList, answer);
    QFETCH(QString, failWith);
    QFETCH(QString, notice);
    VehicleFilesFixture f;
    for (QString &path : answer)
        if (!path.contains(QLatin1String("://")))
            path = f.picture(path);
    f.filePicker.answer = answer;
    f.filePicker.failWith = failWith;
    auto *detail = openDetail(f);
    detail->photoSection()->addButton()->click();
    QCOMPARE(f.filePicker.requests.size(), 1);
    QVERIFY(f.filePicker.requests.front().multiple);
    QVERIFY(f.filePicker.requests.front().nameFilters.front().contains(QLatin1String("*.webp")));
    if (notice.isEmpty()) {
        settle(*f.db);
        QCOMPARE(shownNotice(detail), QString());
    } else {
        QTRY_COMPARE(shownNotice(detail), notice);
    }
    QCOMPARE(f.storedPhotos().size(), notice.startsWith(QLatin1String("Added")) ? 1u : 0u);
}

void TestPhotoSection::thumbnailsFollowTheListWithTheStarOnTheMain()
{
    VehicleFilesFixture f;
    auto *detail = openDetail(f);
    PhotoSection *section = detail->photoSection();
    QVERIFY(section->isVisibleTo(detail));
    QVERIFY(section->emptyText()->isVisibleTo(section));
    QCOMPARE(section->emptyText()->text(), QStringLiteral("No photos yet. Drag images onto this window or use Add photo."));

    addPhotos(f, {f.picture(QStringLiteral("a.jpg")), f.picture(QStringLiteral("b.png"))});
    PhotoGridView *grid = section->grid();
    QList<PhotoPicture *> thumbs = pictures(section);
    QCOMPARE(thumbs.size(), 2);
    QVERIFY(!section->emptyText()->isVisibleTo(section));
    QCOMPARE(grid->visualRect(grid->model()->index(0, 0)).size(), QSize(110, 110));
    QCOMPARE(thumbs[0]->decodeWidth(), 330);
    // None marked: the oldest stands for the vehicle.
    QVERIFY(grid->isMain(0));
    QVERIFY(!grid->isMain(1));
    // Each says its place and its day; the main one says so.
    const std::vector<VehiclePhoto> added = f.storedPhotos();
    const QString day0 = formatDate(added[0].createdAt), day1 = formatDate(added[1].createdAt);
    QCOMPARE(accessibleRowNames(grid), (QStringList{QStringLiteral("Photo 1 of 2, added %1, main photo").arg(day0),
                                                    QStringLiteral("Photo 2 of 2, added %1").arg(day1)}));
    QTRY_VERIFY(thumbs[1]->state() == PhotoImage::State::shown);
    QCOMPARE(thumbs[1]->picture().width(), 64); // smaller than 330: its own size
    const int made = grid->picturesMade();

    const std::vector<VehiclePhoto> stored = f.storedPhotos();
    await(f.repo.setMainPhoto(f.vehicleId, stored[1].id));
    settle(*f.db);
    // The same thumbnails stay; only the star moves.
    QCOMPARE(pictures(section), thumbs);
    QCOMPARE(grid->picturesMade(), made);
    QVERIFY(!grid->isMain(0));
    QVERIFY(grid->isMain(1));
    QCOMPARE(accessibleRowNames(grid), (QStringList{QStringLiteral("Photo 1 of 2, added %1").arg(day0),
                                                    QStringLiteral("Photo 2 of 2, added %1, main photo").arg(day1)}));

    clickRow(grid, 1);
    auto *viewer = f.top<PhotoViewerScreen>();
    QVERIFY(viewer);
    settle(*f.db);
    QCOMPARE(viewer->title(), QStringLiteral("2 of 2"));
}

void TestPhotoSection::viewerSetsTheMainPhoto()
{
    VehicleFilesFixture f;
    addPhotos(f, {f.picture(QStringLiteral("a.jpg")), f.picture(QStringLiteral("b.jpg"))});
    auto *detail = openDetail(f);
    PhotoViewerScreen *viewer = openViewer(f, detail, 0);
    QCOMPARE(viewer->title(), QStringLiteral("1 of 2"));
    QCOMPARE(viewer->starButton()->toolTip(), QStringLiteral("Main photo"));
    QVERIFY(!viewer->starButton()->isEnabled());
    QCOMPARE(viewer->image()->decodeWidth(), 2000);

    const int said = viewer->window()->findChildren<QWidget *>(QStringLiteral("announced")).size() +
                     viewer->window()->findChildren<QWidget *>(QStringLiteral("announcer")).size();
    viewer->next();
    QCOMPARE(viewer->title(), QStringLiteral("2 of 2"));
    // The arrows say the photo they go to.
    const QString second = QStringLiteral("Photo 2 of 2, added %1").arg(formatDate(f.storedPhotos()[1].createdAt));
    QCOMPARE(viewer->accessibleName(), second);
    QTRY_COMPARE(viewer->window()->findChildren<QWidget *>(QStringLiteral("announced")).size() +
                     viewer->window()->findChildren<QWidget *>(QStringLiteral("announcer")).size(),
                 said + 1);
    QCOMPARE(viewer->window()->findChild<QWidget *>(QStringLiteral("announcer"))->accessibleName(), second);
    QCOMPARE(viewer->starButton()->toolTip(), QStringLiteral("Set as main photo"));

    // A save the records file refuses says so and leaves the star for another try.
    await(f.db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF is_main ON vehicle_photos "
                                       "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")));
    viewer->starButton()->click();
    QTRY_COMPARE(shownNotice(viewer), QStringLiteral("Could not save: disk trouble"));
    QVERIFY(!f.storedPhotos()[1].isMain);
    QVERIFY(viewer->starButton()->isEnabled());
    await(f.db->execute(QStringLiteral("DROP TRIGGER refuse")));

    viewer->starButton()->click();
    QTRY_COMPARE(shownNotice(viewer), QStringLiteral("Set as main photo"));
    settle(*f.db);
    QCOMPARE(viewer->starButton()->toolTip(), QStringLiteral("Main photo"));
    QVERIFY(f.storedPhotos()[1].isMain);
    QVERIFY(detail->photoSection()->grid()->isMain(1));
}

void TestPhotoSection::deletingAPhotoShowsTheOneInItsPlace_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("shown"); // which of the three stored photos takes its place
    QTest::addColumn<QString>("title");
    QTest::newRow("the last of three") << 2 << 1 << "2 of 2";
    QTest::newRow("the first of three") << 0 << 1 << "1 of 2";
}

void TestPhotoSection::deletingAPhotoShowsTheOneInItsPlace()
{
    QFETCH(int, deleted);
    QFETCH(int, shown);
    QFETCH(QString, title);
    VehicleFilesFixture f;
    addPhotos(f, {f.picture(QStringLiteral("a.jpg")), f.picture(QStringLiteral("b.jpg")),
                  f.picture(QStringLiteral("c.jpg"))});
    const std::vector<VehiclePhoto> stored = f.storedPhotos();
    const QString deletedFile = *f.photos->fileFor(stored[std::size_t(deleted)]);
    QVERIFY(QFileInfo::exists(deletedFile));
    auto *detail = openDetail(f);
    PhotoViewerScreen *viewer = openViewer(f, detail, deleted);
    viewer->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer->window()));
    QCOMPARE(viewer->title(), QStringLiteral("%1 of 3").arg(deleted + 1));

    viewer->deleteButton()->setFocus(Qt::TabFocusReason);
    viewer->deleteButton()->click();
    confirmDeletion();
    QTRY_COMPARE(viewer->title(), title);
    QCOMPARE(viewer->shownPhoto()->id, stored[std::size_t(shown)].id);
    QCOMPARE(f.top<PhotoViewerScreen>(), viewer);
    QVERIFY(!QFileInfo::exists(deletedFile));
    QCOMPARE(f.storedPhotos().size(), 2u);
    // The keyboard stays in the viewer, on the photo now shown, once the deletion is said.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(viewer));
    QVERIFY(viewer->accessibleName().startsWith(QStringLiteral("Photo %1 of 2, added").arg(title.left(1))));
    QStringList said;
    for (QWidget *utterance : viewer->window()->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^announce"))))
        said << utterance->accessibleName();
    QVERIFY2(said.contains(QStringLiteral("Photo deleted.")), qPrintable(said.join(u'|')));
}

void TestPhotoSection::deletingTheOnlyPhotoClosesTheViewer()
{
    VehicleFilesFixture f;
    auto *detail = openDetail(f);
    importDroppedFiles(detail, *f.photos, f.vehicleId, {f.picture(QStringLiteral("only.jpg"))});
    QTRY_COMPARE(shownNotice(detail), QStringLiteral("Added 1 photo"));
    settle(*f.db);
    PhotoViewerScreen *viewer = openViewer(f, detail, 0);
    QCOMPARE(viewer->title(), QStringLiteral("1 of 1"));

    viewer->deleteButton()->click();
    confirmDeletion();
    QTRY_COMPARE(f.top<VehicleDetailScreen>(), detail);
    settle(*f.db);
    QVERIFY(detail->photoSection()->emptyText()->isVisibleTo(detail->photoSection()));
    QCOMPARE(shownPhotos(detail->photoSection()), 0);
    QVERIFY(!detail->headerShowsPhoto());
}

void TestPhotoSection::missingOrDamagedFileShowsTheBrokenPicture()
{
    VehicleFilesFixture f;
    addPhotos(f, {f.picture(QStringLiteral("gone.jpg")), f.picture(QStringLiteral("fine.jpg"))});
    std::vector<VehiclePhoto> stored = f.storedPhotos();
    // One file removed from the folder, one that is no picture, and a stored name that
    // leads out of the folder (as a bad sync row might carry).
    QVERIFY(QFile::remove(*f.photos->fileFor(stored[0])));
    writeFile(f.photos->folder() + QStringLiteral("/0b1c54e4-4c5e-4f39-9d47-8a0a7b0b8f11.jpg"), "not a picture");
    await(f.repo.addPhoto(f.vehicleId, QStringLiteral("0b1c54e4-4c5e-4f39-9d47-8a0a7b0b8f11.jpg")));
    f.advanceSeconds(1);
    QVERIFY(QFile::copy(f.picture(QStringLiteral("out-src.jpg")), f.dir.filePath(QStringLiteral("out.jpg"))));
    await(f.repo.addPhoto(f.vehicleId, QStringLiteral("../out.jpg")));
    stored = f.storedPhotos();
    QCOMPARE(stored.size(), 4u);

    auto *detail = openDetail(f);
    QList<PhotoPicture *> thumbs = pictures(detail->photoSection());
    QCOMPARE(thumbs.size(), 4);
    const QList<PhotoImage::State> expected{PhotoImage::State::broken, PhotoImage::State::shown,
                                            PhotoImage::State::broken, PhotoImage::State::broken};
    for (int i = 0; i < 4; ++i)
        QTRY_COMPARE(thumbs[i]->state(), expected[i]);
    // The header stands on the oldest, whose file is gone.
    QTRY_VERIFY(!detail->headerShowsPhoto());

    PhotoViewerScreen *viewer = openViewer(f, detail, 0);
    QTRY_COMPARE(viewer->image()->state(), PhotoImage::State::broken);
    viewer->next();
    QTRY_COMPARE(viewer->image()->state(), PhotoImage::State::shown);
    Navigator::leave(viewer);

    auto *list = f.open(new VehicleListScreen(f.services(), {}));
    VehicleAvatar *avatar = list->row(f.vehicleId)->avatar();
    QVERIFY(avatar->photo());
    QTRY_COMPARE(avatar->photo()->state(), PhotoImage::State::broken);
    QVERIFY(!avatar->showsPhoto());
}

void TestPhotoSection::dropZoneCoversWhileDraggingAndTakesOnlyLocalFiles()
{
    VehicleFilesFixture f;
    auto *detail = openDetail(f);
    PhotoDropZone *zone = detail->dropZone();
    const QString picture = f.picture(QStringLiteral("dropped.jpg"));
    const QString archive = f.file(QStringLiteral("papers.zip"), QByteArrayLiteral("PK\x03\x04"));

    // A drag of web links only is not taken and shows nothing.
    dragOnto(detail, QEvent::DragEnter, {QUrl(QStringLiteral("https://example.com/a.jpg"))});
    QVERIFY(!zone->isVisible());

    dragOnto(detail, QEvent::DragEnter, {QUrl::fromLocalFile(picture)});
    QVERIFY(zone->isVisible());
    QCOMPARE(zone->geometry(), detail->rect());
    QCOMPARE(zone->card()->text(), QStringLiteral("Drop files to add them: images become photos,\nother files become documents"));
    QVERIFY(zone->testAttribute(Qt::WA_TransparentForMouseEvents));
    dragOnto(detail, QEvent::DragLeave, {});
    QVERIFY(!zone->isVisible());
    settle(*f.db);
    QCOMPARE(f.storedPhotos().size(), 0u);

    dragOnto(detail, QEvent::DragEnter, {QUrl::fromLocalFile(picture)});
    dragOnto(detail, QEvent::Drop,
             {QUrl(QStringLiteral("https://example.com/b.jpg")), QUrl::fromLocalFile(picture), QUrl::fromLocalFile(archive)});
    QVERIFY(!zone->isVisible());
    QTRY_COMPARE(f.storedPhotos().size(), 1u);
    // Both imports report, one after the other.
    QStringList notices;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString now = shownNotice(detail);
            if (!now.isEmpty() && !notices.contains(now))
                notices << now;
            if (notices.size() < 2 && !now.isEmpty())
                NoticeHost::of(detail)->dismissCurrent();
            return notices.size() == 2;
        }(),
        30000);
    notices.sort();
    QCOMPARE(notices, (QStringList{QStringLiteral("Added 1 photo"),
                                   QStringLiteral("No documents added (1 skipped - unsupported file type)")}));
    QCOMPARE(f.storedDocuments().size(), 0u);
}

QTEST_MAIN(TestPhotoSection)
#include "tst_photo_section.moc"
