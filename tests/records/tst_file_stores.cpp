#include "records/document_service.h"
#include "records/photo_service.h"
#include "support/await.h"
#include "support/repository_fixture.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace peld;
using peld::test::await;

namespace {

void writeFile(const QString &path, const QByteArray &data = "content")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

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
    void documentTitles_data();
    void documentTitles();
    void deletingRemovesRecordAndFile();
    void mainPhotos();
    void shrinksAtTheDecoder();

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
                                QStringLiteral("nul-x.pdf")}) {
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
    QCOMPARE(await(documents_->addFiles(QStringLiteral("v1"), {pipe, folder, real})), (ImportResult{1, 2}));
    QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {pipedPhoto})), (ImportResult{0, 1}));
    QCOMPARE(filesIn(documents_->folder()).size(), 1);
    QVERIFY(filesIn(photos_->folder()).isEmpty());
}

void TestFileStores::addsPhotosAndSkipsWhatItCannotTake()
{
    QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {})), (ImportResult{0, 0}));
    writeFile(QDir(sources_).filePath(QStringLiteral("Front.JPG")), "jpeg bytes");
    writeFile(QDir(sources_).filePath(QStringLiteral("scan.heic")));
    writeFile(QDir(sources_).filePath(QStringLiteral(".png")));
    const ImportResult result = await(photos_->addFromPaths(
        QStringLiteral("v1"), {QDir(sources_).filePath(QStringLiteral("Front.JPG")), QDir(sources_).filePath(QStringLiteral("scan.heic")),
                               QDir(sources_).filePath(QStringLiteral(".png")), QDir(sources_).filePath(QStringLiteral("gone.jpg"))}));
    QCOMPARE(result, (ImportResult{1, 3}));

    const auto rows = fx_->allRows(fx_->db->vehiclePhotos());
    QCOMPARE(rows.size(), size_t(1));
    QVERIFY(!rows[0].isMain);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\.jpg$"))
                .match(rows[0].fileName)
                .hasMatch());
    QCOMPARE(filesIn(photos_->folder()), QStringList{rows[0].fileName});
    QFile stored(*photos_->fileFor(rows[0]));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), QByteArray("jpeg bytes"));
}

void TestFileStores::aFailedRecordLeavesNoCopyBehind()
{
    writeFile(QDir(sources_).filePath(QStringLiteral("a.png")));
    writeFile(QDir(sources_).filePath(QStringLiteral("b.pdf")));
    await(fx_->db->close()); // every record now fails
    QCOMPARE(await(photos_->addFromPaths(QStringLiteral("v1"), {QDir(sources_).filePath(QStringLiteral("a.png"))})),
             (ImportResult{0, 1}));
    QCOMPARE(await(documents_->addFiles(QStringLiteral("v1"), {QDir(sources_).filePath(QStringLiteral("b.pdf"))})),
             (ImportResult{0, 1}));
    QVERIFY(filesIn(photos_->folder()).isEmpty());
    QVERIFY(filesIn(documents_->folder()).isEmpty());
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
    writeFile(QDir(sources_).filePath(QStringLiteral("a.png")));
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

QTEST_MAIN(TestFileStores)
#include "tst_file_stores.moc"
