#include "records/document_service.h"
#include "records/part_file.h"
#include "records/photo_service.h"
#include "support/await.h"
#include "support/full_disk.h"
#include "support/repository_fixture.h"
#include "support/test_files.h"
#include "support/test_pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <cstring>

using namespace peld;
using peld::test::await;
using peld::test::pictureBytes;

namespace {

void writeFile(const QString &path, const QByteArray &data = "content")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// A real picture of `format` ("png", "jpeg", "bmp"...) at `path`.
void writePicture(const QString &path, const char *format, QColor colour = Qt::red)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(colour);
    QImageWriter writer(path, format);
    QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
}

// A copy that fails as a full disk does, after writing part of the file.
std::optional<QString> copyOntoAFullDisk(const QString &, const QString &target, CopyProgress &)
{
    QFile out(target);
    if (out.open(QIODevice::WriteOnly))
        out.write("half a pict");
    return QStringLiteral("No space left on device");
}

// The exit status of an add stopped after its copy.
constexpr int stoppedExit = 75;

// This program started again (see main) to add `picture` as a photo to the store under
// `root`, stopping the process dead once the copy has its final name and before its row
// is written, as a crash or a power cut would.
int addAndStop(const QString &root, const QString &picture)
{
    test::FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC));
    AppDatabase db(AppPaths::under(root), clock);
    SqliteVehicleRepository repo(db, clock);
    const auto stopAfterCopy = [](const QString &source, const QString &target,
                                  CopyProgress &progress) -> std::optional<QString> {
        if (FileStore::copyInto(source, target, progress))
            return QStringLiteral("the copy failed");
        std::_Exit(stoppedExit);
    };
    const std::unique_ptr<PhotoService> photos = await(PhotoService::createIn(
        repo, QDir(AppPaths::under(root).documents()).filePath(QStringLiteral("tessaly_photos")), stopAfterCopy));
    await(photos->addFromPaths(QStringLiteral("v1"), {picture}));
    return 1;
}

} // namespace

class TestFileStores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void extensions_data();
    void extensions();
    void unsafeStoredNamesNeverReachTheDisk_data();
    void unsafeStoredNamesNeverReachTheDisk();
    void onlyRegularFilesAreImported();
    void addsPhotosAndSkipsWhatItCannotTake();
    void aFailedRecordLeavesNoCopyBehind();
    void storedFilesAreTheOwnersAlone();
    void copyingCountsEveryByteAndCanBeCancelled();
    void aFileThatChangesWhileCopiedIsRefused_data();
    void aFileThatChangesWhileCopiedIsRefused();
    void onlyPicturesOfTheirKindBecomePhotos_data();
    void onlyPicturesOfTheirKindBecomePhotos();
    void linksAreRefused();
    void aCopyWithNoRoomLeftNamesTheFailure();
    void anImportClearsWhatAStoppedCopyLeft();
    void aFileAStoppedAddBroughtInIsRemoved_data();
    void aFileAStoppedAddBroughtInIsRemoved();
    void aCopyCutShortByAFullDiskSaysWhy_data();
    void aCopyCutShortByAFullDiskSaysWhy();
    void documentTitles_data();
    void documentTitles();
    void deletingRemovesRecordAndFile();
    void mainPhotos();
    void shrinksAtTheDecoder();
    void shrinkingAOneBitPictureKeepsItsColours_data();
    void shrinkingAOneBitPictureKeepsItsColours();

private:
    std::unique_ptr<test::RepositoryFixture> fx_;
    std::unique_ptr<PhotoService> photos_;
    std::unique_ptr<DocumentService> documents_;
    QString sources_;
};

void TestFileStores::init()
{
    fx_ = std::make_unique<test::RepositoryFixture>();
    const AppPaths paths = AppPaths::under(fx_->dir.path());
    photos_ = await(PhotoService::create(fx_->repo, paths));
    documents_ = await(DocumentService::create(fx_->repo, paths));
    sources_ = fx_->dir.filePath(QStringLiteral("sources"));
    QVERIFY(QFileInfo(photos_->folder()).isDir());
    QCOMPARE(QFileInfo(documents_->folder()).fileName(), QStringLiteral("tessaly_documents"));
}

void TestFileStores::cleanup()
{
    photos_.reset();
    documents_.reset();
    if (!fx_->db->isClosed())
        await(fx_->db->close());
    fx_.reset();
}

void TestFileStores::extensions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("document");
    QTest::newRow("upper case") << "Front.JPG" << ".jpg" << true << true;
    QTest::newRow("two dots") << "a.b.png" << ".png" << true << true;
    QTest::newRow("leading dot only") << ".png" << "" << false << false;
    QTest::newRow("no dot") << "photo" << "" << false << false;
    QTest::newRow("trailing dot") << "photo." << "." << false << false;
    QTest::newRow("heic is a document only") << "scan.heic" << ".heic" << false << true;
    QTest::newRow("tiff") << "C:\\scans\\page.TIFF" << ".tiff" << false << true;
    QTest::newRow("dot in a folder name") << "/home/a.b/photo" << "" << false << false;
    QTest::newRow("pdf") << "/tmp/Invoice.final.PDF" << ".pdf" << false << true;
}

void TestFileStores::extensions()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(bool, photo);
    QFETCH(bool, document);
    QCOMPARE(FileStore::extensionOf(name), extension);
    QCOMPARE(PhotoService::photoExtensions().contains(extension), photo);
    QCOMPARE(DocumentService::documentExtensions().contains(extension), document);
}

void TestFileStores::unsafeStoredNamesNeverReachTheDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../x.jpg";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("drive") << "C:x.jpg";
    QTest::newRow("backslash") << "..\\x.jpg";
    QTest::newRow("newline") << "a\nb.jpg";
    QTest::newRow("dots") << "..";
    QTest::newRow("empty") << "";
    QTest::newRow("device") << "CON";
    QTest::newRow("device with extension") << "NUL.jpg";
    QTest::newRow("numbered device") << "com1.png";
    QTest::newRow("printer port, superscript") << QString::fromUtf8("LPT\u00b9.jpg");
    QTest::newRow("device before spaces") << "aux .pdf";
    QTest::newRow("right-to-left override") << QString::fromUtf8("photo\u202egpj.exe");
    QTest::newRow("zero-width space") << QString::fromUtf8("a\u200b.jpg");
    QTest::newRow("byte order mark") << QString::fromUtf8("a\ufeff.jpg");
    QTest::newRow("colon") << "a:b.jpg";
    QTest::newRow("two dots") << "a..jpg";
    QTest::newRow("an extension photos do not have") << "0b1c.pdf";
    QTest::newRow("half a surrogate pair") << QString(QChar(0xD800)) + ".jpg";
}

void TestFileStores::unsafeStoredNamesNeverReachTheDisk()
{
    QFETCH(QString, name);
    // A file outside the folder that a bad name could reach.
    const QString outside = QDir(photos_->folder()).filePath(QStringLiteral("../x.jpg"));
    writeFile(outside);
    VehiclePhoto photo;
    photo.id = QStringLiteral("p1");
    photo.fileName = name;
    QVERIFY(!photos_->fileFor(photo));
    await(photos_->deletePhoto(photo));
    QVERIFY(QFileInfo::exists(outside));

    for (const QString &fine : {QStringLiteral("0b1c.jpg"), QStringLiteral("console.jpg"), QStringLiteral("com10.png"),
                                QStringLiteral("nul-x.png")}) {
        photo.fileName = fine;
        QCOMPARE(photos_->fileFor(photo), std::optional<QString>(QDir(photos_->folder()).filePath(photo.fileName)));
    }
}

void TestFileStores::onlyRegularFilesAreImported()
{
    QVERIFY(QDir().mkpath(sources_));
    const QString pipe = QDir(sources_).filePath(QStringLiteral("pipe.pdf"));
    const QString pipedPhoto = QDir(sources_).filePath(QStringLiteral("pipe.jpg"));
    QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {pipe, pipedPhoto}), 0);
    const QString folder = QDir(sources_).filePath(QStringLiteral("folder.pdf"));
    QVERIFY(QDir().mkpath(folder));
    const QString real = QDir(sources_).filePath(QStringLiteral("real.pdf"));
    writeFile(real);
    // Nothing opens the pipes, so a test that hangs here has found the fault.
    QCOMPARE(await(documents_->addFiles(QStringLiteral("v1"), {pipe, folder, real})),
             (ImportResult{1, 2, 0, 0, 0, {}}));
    QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {pipedPhoto})), (ImportResult{0, 1, 0, 0, 0, {}}));
    QCOMPARE(filesIn(documents_->folder()).size(), 1);
    QVERIFY(filesIn(photos_->folder()).isEmpty());
}

void TestFileStores::addsPhotosAndSkipsWhatItCannotTake()
{
    QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {})), (ImportResult{0, 0, 0, 0, 0, {}}));
    const QByteArray jpeg = pictureBytes("jpeg");
    writeFile(QDir(sources_).filePath(QStringLiteral("Front.JPG")), jpeg);
    writeFile(QDir(sources_).filePath(QStringLiteral("scan.heic")));
    writeFile(QDir(sources_).filePath(QStringLiteral(".png")));
    const ImportResult result = await(photos_->addFromPaths(
        QStringLiteral("v1"), {QDir(sources_).filePath(QStringLiteral("Front.JPG")), QDir(sources_).filePath(QStringLiteral("scan.heic")),
                               QDir(sources_).filePath(QStringLiteral(".png")), QDir(sources_).filePath(QStringLiteral("gone.jpg"))}));
    QCOMPARE(result, (ImportResult{1, 3, 0, 0, 0, {}}));

    const auto rows = fx_->allRows(fx_->db->vehiclePhotos());
    QCOMPARE(rows.size(), size_t(1));
    QVERIFY(!rows[0].isMain);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\.jpg$"))
                .match(rows[0].fileName)
                .hasMatch());
    QCOMPARE(filesIn(photos_->folder()), QStringList{rows[0].fileName});
    QFile stored(*photos_->fileFor(rows[0]));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), jpeg);
}

void TestFileStores::storedFilesAreTheOwnersAlone()
{
    // A folder an earlier version made with the usual mode is the owner's at the next start.
    test::letOthersRead(photos_->folder());
    photos_ = await(PhotoService::create(fx_->repo, AppPaths::under(fx_->dir.path())));
    QCOMPARE(test::othersRights(photos_->folder()), QFileDevice::Permissions());
    const QString picture = QDir(sources_).filePath(QStringLiteral("a.png"));
    writePicture(picture, "png");
    test::letOthersRead(picture);
    QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {picture})).added, 1);
    const QString stored = QDir(photos_->folder()).filePath(filesIn(photos_->folder()).value(0));
    QCOMPARE(test::othersRights(stored), QFileDevice::Permissions());
    // And so is a file while it is on its way in.
    PartFile part(QDir(documents_->folder()).filePath(QStringLiteral("coming.pdf")));
    QVERIFY(part.open());
    QCOMPARE(test::othersRights(part.path()), QFileDevice::Permissions());
}

void TestFileStores::copyingCountsEveryByteAndCanBeCancelled()
{
    const qint64 size = 3 * 1024 * 1024 + 5; // a few pieces
    const QString first = QDir(sources_).filePath(QStringLiteral("first.pdf"));
    const QString second = QDir(sources_).filePath(QStringLiteral("second.pdf"));
    for (const QString &path : {first, second})
        writeFile(path, QByteArray(size, 'x'));
    writeFile(QDir(sources_).filePath(QStringLiteral("notes.exe")), QByteArray(size, 'y')); // never copied

    auto progress = std::make_shared<CopyProgress>();
    const ImportResult whole = await(documents_->addFiles(
        QStringLiteral("v1"), {first, QDir(sources_).filePath(QStringLiteral("notes.exe"))}, QStringLiteral("Other"),
        std::nullopt, progress));
    QCOMPARE(whole.added, 1);
    QCOMPARE(progress->total(), size);
    QCOMPARE(progress->done(), size);

    // Cancelled after the first piece: neither that file nor the next one is kept.
    progress = std::make_shared<CopyProgress>();
    progress->onPiece = [raw = progress.get()](qint64) { raw->cancel(); };
    const ImportResult stopped =
        await(documents_->addFiles(QStringLiteral("v1"), {first, second}, QStringLiteral("Other"), std::nullopt, progress));
    QCOMPARE(stopped.added, 0);
    QCOMPARE(stopped.failed, 2);
    QCOMPARE(stopped.failure, FileStore::cancelledText());
    QCOMPARE(progress->total(), 2 * size);
    QVERIFY(progress->done() < size);
    QCOMPARE(filesIn(documents_->folder()).size(), 1); // the first import's
    QCOMPARE(fx_->allRows(fx_->db->vehicleDocuments()).size(), size_t(1));
}

void TestFileStores::aFileThatChangesWhileCopiedIsRefused_data()
{
    QTest::addColumn<bool>("grows"); // else rewritten in place, keeping its length
    QTest::newRow("grows") << true;
    QTest::newRow("rewritten in place") << false;
}

void TestFileStores::aFileThatChangesWhileCopiedIsRefused()
{
    QFETCH(bool, grows);
    const qint64 size = 3 * 1024 * 1024;
    const QString source = QDir(sources_).filePath(QStringLiteral("scan.pdf"));
    writeFile(source, QByteArray(size, 'o'));
    auto progress = std::make_shared<CopyProgress>();
    // Another program writes to it once its first piece is copied.
    progress->onPiece = [source, grows, written = false](qint64) mutable {
        if (std::exchange(written, true))
            return;
        // Past the system's coarse clock tick, so the change shows in its times too.
        QThread::msleep(30);
        QFile file(source);
        QVERIFY(file.open(grows ? QIODevice::Append : QIODevice::ReadWrite));
        file.write(QByteArray(grows ? 4096 : 1, 'n'));
    };
    const ImportResult result =
        await(documents_->addFiles(QStringLiteral("v1"), {source}, QStringLiteral("Other"), std::nullopt, progress));
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.failure, FileStore::changedText());
    QCOMPARE(filesIn(documents_->folder()), QStringList());
    QCOMPARE(fx_->allRows(fx_->db->vehicleDocuments()).size(), size_t(0));

    // Left alone, it goes in whole.
    progress = std::make_shared<CopyProgress>();
    QCOMPARE(await(documents_->addFiles(QStringLiteral("v1"), {source}, QStringLiteral("Other"), std::nullopt, progress))
                 .added,
             1);
}

void TestFileStores::aFailedRecordLeavesNoCopyBehind()
{
    writePicture(QDir(sources_).filePath(QStringLiteral("a.png")), "png");
    writeFile(QDir(sources_).filePath(QStringLiteral("b.pdf")));
    await(fx_->db->close()); // every record now fails
    const ImportResult photo =
        await(photos_->addFromPaths(QStringLiteral("v1"), {QDir(sources_).filePath(QStringLiteral("a.png"))}));
    const ImportResult document =
        await(documents_->addFiles(QStringLiteral("v1"), {QDir(sources_).filePath(QStringLiteral("b.pdf"))}));
    for (const ImportResult &result : {photo, document}) {
        QCOMPARE(result.added, 0);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(result.failed, 1);
        QVERIFY(!result.failure.isEmpty());
    }
    QVERIFY(filesIn(photos_->folder()).isEmpty());
    QVERIFY(filesIn(documents_->folder()).isEmpty());
}

void TestFileStores::onlyPicturesOfTheirKindBecomePhotos_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("zeros");
    QTest::addColumn<bool>("taken");
    const QByteArray jpeg = pictureBytes("jpeg");
    QTest::newRow("a JPEG") << "a.jpg" << jpeg << qint64(0) << true;
    QTest::newRow("a JPEG as .jpeg") << "a.JPEG" << jpeg << qint64(0) << true;
    QTest::newRow("a PNG") << "a.png" << pictureBytes("png") << qint64(0) << true;
    QTest::newRow("a BMP") << "a.bmp" << pictureBytes("bmp") << qint64(0) << true;
    QTest::newRow("a WebP") << "a.webp" << pictureBytes("webp") << qint64(0) << true;
    QTest::newRow("a GIF") << "a.gif" << test::redPixelGif() << qint64(0) << true;
    // The header check reads no further than the header.
    // Cut a few bytes into the picture data, after the start-of-scan marker.
    const QByteArray cut = jpeg.left(jpeg.indexOf(QByteArray("\xff\xda")) + 20);
    QTest::newRow("a JPEG cut short after its header") << "cut.jpg" << cut << qint64(0) << true;
    QTest::newRow("text named .png") << "notes.png" << QByteArray("not a picture\n") << qint64(0) << false;
    QTest::newRow("a PNG named .jpg") << "other.jpg" << pictureBytes("png") << qint64(0) << false;
    QTest::newRow("an empty file") << "empty.gif" << QByteArray() << qint64(0) << false;
    QTest::newRow("700 MB of zeros named .jpg") << "zeros.jpg" << QByteArray() << qint64(700) * 1024 * 1024 << false;
}

void TestFileStores::onlyPicturesOfTheirKindBecomePhotos()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, zeros);
    QFETCH(bool, taken);
    const QString source = QDir(sources_).filePath(name);
    writeFile(source, bytes);
    if (zeros > 0) {
        // Sparse: no disk is used for the zeros.
        QFile file(source);
        QVERIFY(file.resize(zeros));
    }
    const ImportResult result = await(photos_->addFromPaths(QStringLiteral("v1"), {source}));
    QCOMPARE(result.added, taken ? 1 : 0);
    QCOMPARE(result.notPictures, taken ? 0 : 1);
    QCOMPARE(result.skipped, taken ? 0 : 1);
    QCOMPARE(int(fx_->allRows(fx_->db->vehiclePhotos()).size()), taken ? 1 : 0);
    QCOMPARE(int(filesIn(photos_->folder()).size()), taken ? 1 : 0);
}

void TestFileStores::linksAreRefused()
{
    const QString picture = QDir(sources_).filePath(QStringLiteral("real.jpg"));
    writeFile(picture, pictureBytes("jpeg"));
    const QString pictureLink = QDir(sources_).filePath(QStringLiteral("link.jpg"));
    const QString passwordLink = QDir(sources_).filePath(QStringLiteral("passwd.txt"));
    QVERIFY(QFile::link(picture, pictureLink));
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), passwordLink));

    const ImportResult photos = await(photos_->addFromPaths(QStringLiteral("v1"), {pictureLink, picture}));
    QCOMPARE(photos, (ImportResult{1, 1, 0, 1, 0, {}}));
    const ImportResult documents = await(documents_->addFiles(QStringLiteral("v1"), {passwordLink, pictureLink}));
    QCOMPARE(documents, (ImportResult{0, 2, 0, 2, 0, {}}));
    QVERIFY(filesIn(documents_->folder()).isEmpty());
    QVERIFY(fx_->allRows(fx_->db->vehicleDocuments()).empty());
    // The one photo taken is the file itself.
    QFile stored(QDir(photos_->folder()).filePath(filesIn(photos_->folder()).value(0)));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), pictureBytes("jpeg"));
    QVERIFY(!QFileInfo(stored.fileName()).isSymLink());
}

void TestFileStores::aCopyWithNoRoomLeftNamesTheFailure()
{
    const std::unique_ptr<PhotoService> photos =
        await(PhotoService::createIn(fx_->repo, fx_->dir.filePath(QStringLiteral("full-photos")), &copyOntoAFullDisk));
    const std::unique_ptr<DocumentService> documents = await(
        DocumentService::createIn(fx_->repo, fx_->dir.filePath(QStringLiteral("full-documents")), &copyOntoAFullDisk));
    const QString picture = QDir(sources_).filePath(QStringLiteral("a.png"));
    writePicture(picture, "png");
    const QString text = QDir(sources_).filePath(QStringLiteral("b.txt"));
    writeFile(text);

    const ImportResult expected{0, 1, 0, 0, 1, QStringLiteral("No space left on device")};
    QCOMPARE(await(photos->addFromPaths(QStringLiteral("v1"), {picture})), expected);
    QCOMPARE(await(documents->addFiles(QStringLiteral("v1"), {text})), expected);
    QVERIFY(filesIn(photos->folder()).isEmpty());
    QVERIFY(filesIn(documents->folder()).isEmpty());
    QVERIFY(fx_->allRows(fx_->db->vehiclePhotos()).empty());
    QVERIFY(fx_->allRows(fx_->db->vehicleDocuments()).empty());
}

void TestFileStores::anImportClearsWhatAStoppedCopyLeft()
{
    const QString picture = QDir(sources_).filePath(QStringLiteral("a.png"));
    writePicture(picture, "png");
    const QString text = QDir(sources_).filePath(QStringLiteral("b.txt"));
    writeFile(text);
    writeFile(QDir(photos_->folder()).filePath(QStringLiteral("stopped.jpg.part")), "half");
    writeFile(QDir(documents_->folder()).filePath(QStringLiteral("stopped.pdf.part")), "half");
    // A copy still being written stays.
    const PartFile writing(QDir(photos_->folder()).filePath(QStringLiteral("writing.png")));
    writeFile(writing.path(), "in progress");

    QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {picture})).added, 1);
    QStringList photoFiles = filesIn(photos_->folder());
    QCOMPARE(photoFiles.size(), 2);
    QVERIFY(photoFiles.contains(QStringLiteral("writing.png.part")));
    QCOMPARE(filesIn(documents_->folder()), QStringList{QStringLiteral("stopped.pdf.part")});

    QCOMPARE(await(documents_->addFiles(QStringLiteral("v1"), {text})).added, 1);
    const QStringList documentFiles = filesIn(documents_->folder());
    QCOMPARE(documentFiles.size(), 1);
    QVERIFY(documentFiles.front().endsWith(QLatin1String(".txt")));
}

void TestFileStores::aFileAStoppedAddBroughtInIsRemoved_data()
{
    QTest::addColumn<bool>("atStart"); // else at the next add
    QTest::newRow("at the next start") << true;
    QTest::newRow("at the next add") << false;
}

void TestFileStores::aFileAStoppedAddBroughtInIsRemoved()
{
    QFETCH(bool, atStart);
    const QString picture = QDir(sources_).filePath(QStringLiteral("a.png"));
    writePicture(picture, "png");
    // A photo added whole, and one whose add was stopped after its row was written: a row
    // names each, so neither file is touched.
    QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {picture})).added, 1);
    const QString named = QStringLiteral("0b7d1e9e-5c4f-4d0e-9a57-6a1f0c2d3e4f.png");
    writeFile(QDir(photos_->folder()).filePath(named));
    writeFile(QDir(photos_->folder()).filePath(QStringLiteral(".adding/") + named), QByteArray());
    await(fx_->repo.addPhoto(QStringLiteral("v1"), named));
    const QStringList kept = filesIn(photos_->folder());
    QCOMPARE(kept.size(), 2);

    QProcess add;
    add.setProcessChannelMode(QProcess::ForwardedChannels);
    add.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--add-and-stop"), fx_->dir.path(), picture});
    QVERIFY(add.waitForFinished(test::kWaitMs));
    QCOMPARE(add.exitCode(), stoppedExit);
    // The copy stands under its final name with no row.
    QCOMPARE(filesIn(photos_->folder()).size(), 3);
    QCOMPARE(fx_->allRows(fx_->db->vehiclePhotos()).size(), size_t(2));

    if (atStart) {
        await(PhotoService::createIn(fx_->repo, photos_->folder()));
        QCOMPARE(filesIn(photos_->folder()), kept);
    } else {
        const QString other = QDir(sources_).filePath(QStringLiteral("b.png"));
        writePicture(other, "png", Qt::blue);
        QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {other})).added, 1);
        const QStringList now = filesIn(photos_->folder());
        QCOMPARE(now.size(), 3);
        for (const QString &name : kept)
            QVERIFY2(now.contains(name), qPrintable(name));
    }
    // Every file left is named by a row, and no mark stays.
    QSet<QString> rows;
    for (const VehiclePhoto &photo : fx_->allRows(fx_->db->vehiclePhotos()))
        rows.insert(photo.fileName);
    for (const QString &name : filesIn(photos_->folder()))
        QVERIFY2(rows.contains(name), qPrintable(name));
    QVERIFY(!QFileInfo::exists(QDir(photos_->folder()).filePath(QStringLiteral(".adding"))));
}

void TestFileStores::aCopyCutShortByAFullDiskSaysWhy_data() { test::FullDisk::addKindRows(); }

void TestFileStores::aCopyCutShortByAFullDiskSaysWhy()
{
    QFETCH(int, kind);
    const QString folder = fx_->dir.filePath(QStringLiteral("full-photos"));
    test::FullDisk disk(test::FullDisk::Kind(kind), folder);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    const std::unique_ptr<PhotoService> photos = await(PhotoService::createIn(fx_->repo, folder));
    // Uncompressed, so far larger than the room left.
    const QString picture = QDir(sources_).filePath(QStringLiteral("large.bmp"));
    QDir().mkpath(sources_);
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(picture, "BMP"));

    disk.fill(16384);
    const ImportResult result = await(photos->addFromPaths(QStringLiteral("v1"), {picture}));
    disk.release();
    QCOMPARE(result, (ImportResult{0, 1, 0, 0, 1, disk.reason()}));
    QVERIFY(filesIn(folder).isEmpty());
    QVERIFY(fx_->allRows(fx_->db->vehiclePhotos()).empty());
}

void TestFileStores::documentTitles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("one with a title") << QStringList{"Invoice.final.PDF"} << "  MOT certificate " << QStringList{"MOT certificate"};
    QTest::newRow("one with a blank title") << QStringList{"Invoice.final.PDF"} << "   " << QStringList{"Invoice.final"};
    QTest::newRow("two ignore the title") << QStringList{"a.txt", "b.csv"} << "Shared" << QStringList{"a", "b"};
}

void TestFileStores::documentTitles()
{
    QFETCH(QStringList, names);
    QFETCH(QString, title);
    QFETCH(QStringList, titles);
    QStringList paths;
    for (const QString &name : names) {
        paths << QDir(sources_).filePath(name);
        writeFile(paths.last(), "12345");
    }
    const ImportResult result = await(documents_->addFiles(QStringLiteral("v1"), paths, QStringLiteral("Insurance"), title));
    QCOMPARE(result.added, int(names.size()));
    QStringList stored;
    for (const VehicleDocument &d : fx_->allRows(fx_->db->vehicleDocuments())) {
        stored << d.title;
        QCOMPARE(d.category, QStringLiteral("Insurance"));
        QCOMPARE(d.sizeBytes, std::optional<qint64>(5));
        QVERIFY(names.contains(d.originalName));
    }
    stored.sort();
    QCOMPARE(stored, titles);
}

void TestFileStores::deletingRemovesRecordAndFile()
{
    writePicture(QDir(sources_).filePath(QStringLiteral("a.png")), "png");
    await(photos_->addFromPaths(QStringLiteral("v1"), {QDir(sources_).filePath(QStringLiteral("a.png"))}));
    VehiclePhoto photo = fx_->allRows(fx_->db->vehiclePhotos()).front();
    await(photos_->deletePhoto(photo));
    QVERIFY(fx_->row(fx_->db->vehiclePhotos(), photo.id).deletedAt);
    QVERIFY(filesIn(photos_->folder()).isEmpty());
    await(photos_->deletePhoto(photo)); // the file is already gone: still fine
}

void TestFileStores::mainPhotos()
{
    auto photo = [](const char *id, const char *vehicle, bool main) {
        VehiclePhoto p;
        p.id = QString::fromLatin1(id);
        p.vehicleId = QString::fromLatin1(vehicle);
        p.isMain = main;
        return p;
    };
    QVERIFY(!pickMainPhoto({}));
    const std::vector<VehiclePhoto> none{photo("a", "v1", false), photo("b", "v1", false), photo("c", "v1", false)};
    QCOMPARE(pickMainPhoto(none)->id, QStringLiteral("a"));
    const std::vector<VehiclePhoto> second{photo("a", "v1", false), photo("b", "v1", true), photo("x", "v2", false)};
    QCOMPARE(pickMainPhoto(second)->id, QStringLiteral("b"));
    const auto byVehicle = mainPhotosByVehicle(second);
    QCOMPARE(byVehicle.size(), 2);
    QCOMPARE(byVehicle.value(QStringLiteral("v1")).id, QStringLiteral("b"));
    QCOMPARE(byVehicle.value(QStringLiteral("v2")).id, QStringLiteral("x"));
}

void TestFileStores::shrinksAtTheDecoder()
{
    const QString file = QDir(sources_).filePath(QStringLiteral("big.png"));
    QDir().mkpath(sources_);
    QImage big(1200, 600, QImage::Format_RGB32);
    big.fill(Qt::red);
    QVERIFY(big.save(file));

    QImage out;
    QVERIFY(out.loadFromData(await(shrinkPhoto(file, 400)).value(), "PNG"));
    QCOMPARE(out.size(), QSize(400, 200));
    QVERIFY(out.loadFromData(await(shrinkPhoto(file, 1200)).value(), "PNG"));
    QCOMPARE(out.size(), QSize(1200, 600));

    const QString text = QDir(sources_).filePath(QStringLiteral("notes.png"));
    writeFile(text, "not a picture");
    QVERIFY(!await(shrinkPhoto(text, 400)));
    QVERIFY(!await(shrinkPhoto(QDir(sources_).filePath(QStringLiteral("missing.png")), 400)));
}

void TestFileStores::shrinkingAOneBitPictureKeepsItsColours_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG") << QByteArray("png");
    QTest::newRow("BMP") << QByteArray("bmp");
}

void TestFileStores::shrinkingAOneBitPictureKeepsItsColours()
{
    QFETCH(QByteArray, format);
    const QString file = QDir(sources_).filePath(QStringLiteral("mono.") + QString::fromLatin1(format));
    writeFile(file, test::redBlueOneBitPicture(format.constData()));
    QImage out;
    QVERIFY(out.loadFromData(await(shrinkPhoto(file, 100)).value(), "PNG"));
    QCOMPARE(out.size(), QSize(100, 50));
    QCOMPARE(QColor(out.pixel(10, 25)), QColor(Qt::red));
    QCOMPARE(QColor(out.pixel(90, 25)), QColor(Qt::blue));
}

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--add-and-stop") == 0) {
        QCoreApplication app(argc, argv);
        return addAndStop(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QGuiApplication app(argc, argv);
    TestFileStores test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_file_stores.moc"
