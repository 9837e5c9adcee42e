/*
 * Tests the cloud storage client for OneDrive (through Microsoft Graph) and for Google Drive
 * against fake peers on a local server from CloudDrivePeers. Each test gets freshly started peers
 * and an empty temporary folder from init, builds storage_ for one provider through make, puts
 * remote files in place with putRemote, and injects faulty answers with interject or flags on the
 * fake drive. The storage's asynchronous calls are awaited, or their error message is collected
 * with cloudFailureOf. Tests then check the recorded requests, the waits the client asked for in
 * delay_->seconds, the files left on disk and the fake's contents. A phase that must see the drive
 * afresh starts with beginRun.
 */
#include "sync/cloud_errors.h"
#include "sync/device_code_auth.h"
#include "sync/google_drive_client.h"
#include "sync/onedrive_client.h"

#include "support/full_disk.h"
#include "support/advancing_delay.h"
#include "support/await.h"
#include "support/cloud_test_kit.h"
#include "support/fake_cloud_peers.h"
#include "support/manual_delay.h"
#include "support/memory_secret_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using test::FakeIdentity;
using test::FakeResponse;
using Kind = FakeIdentity::Kind;
using Behaviour = FakeResponse::Behaviour;


namespace {

// Gives every test file the same deterministic contents. Byte i is (7i + i/251) mod 256, so i = 1
// gives 7 and i = 251 gives 1758 mod 256 = 222. Repeated, lost or shifted chunks then change the
// bytes compared.
QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Hex SHA-256, compared with test::fileDigest of the downloaded file, so a large download is
// checked without comparing the two byte arrays directly.
QByteArray digestOf(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

} // namespace

class TestCloudStorage : public QObject, protected test::CloudDrivePeers {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Set by make before the drive is built; name() and listingPrefix() read it to choose between
    // the two providers.
    Kind kind_ = Kind::microsoft;

    void make(Kind kind, HttpTimeouts timeouts = {})
    {
        kind_ = kind;
        makeDrive(kind, timeouts);
    }
    // The provider name as it appears in the client's error messages.
    QString name() const { return kind_ == Kind::microsoft ? "OneDrive" : "Google Drive"; }
    // The start of the listing GET's path for each provider, used to aim interjected answers at
    // listings only.
    QByteArray listingPrefix() const
    {
        return kind_ == Kind::microsoft ? "/v1.0/me/drive/special/approot:/photos" : "/drive/v3/files?";
    }
    // A remote file put there by another device.
    void putRemote(const QString &path, const QByteArray &content)
    {
        // graph_ is set only for OneDrive. On the Google fake, files live inside the sync folder,
        // so the folder is added first when the drive is empty.
        if (graph_) {
            graph_->files.insert(path, content);
        } else {
            if (google_->files.isEmpty())
                google_->addFolder();
            google_->addFile(path, content, QDateTime::currentDateTimeUtc());
        }
    }
    QByteArray remote(const QString &path) const
    {
        return graph_ ? graph_->files.value(path) : google_->contentOf(path);
    }
    QString localFile(const QString &fileName, const QByteArray &content)
    {
        const QString path = dir_->filePath(fileName);
        QFile file(path);
        // qFatal ends the whole run, since a test with a broken source file would check nothing
        // useful.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write a test file");
        return path;
    }

private slots:
    void init()
    {
        // Fresh peers and a fresh folder for each row, so requests, faults and files from one row
        // never count in the next.
        QVERIFY(startDrivePeers());
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void cleanup() { stopDrivePeers(); }

    void keepsFilesOnTheDrive_data() { test::addBothProviders(); }
    void keepsFilesOnTheDrive()
    {
        QFETCH(Kind, kind);
        make(kind);
        // On an empty drive a listing is an empty set and the records text is nullopt, not an
        // error.
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))), QSet<QString>());
        QCOMPARE(test::await(storage_->downloadText()), std::nullopt);

        // The text includes é, so it must round-trip as UTF-8.
        test::await(storage_->uploadText(QStringLiteral("{\"format\":\"peld-sync\",\"é\":1}")));
        QCOMPARE(test::await(storage_->downloadText()), std::optional<QString>(QStringLiteral("{\"format\":\"peld-sync\",\"é\":1}")));

        QList<QPair<qint64, qint64>> progress;
        const QByteArray photo = patterned(5000);
        test::await(storage_->uploadFile(QStringLiteral("photos/#x.jpg"), localFile(QStringLiteral("a.jpg"), photo),
                                         [&](qint64 sent, qint64 total) { progress.append({sent, total}); }));
        // A 5000-byte file goes up in one request, so progress is reported once, with sent equal
        // to total.
        QCOMPARE(progress, (QList<QPair<qint64, qint64>>{{5000, 5000}}));
        // The # in the name must reach the drive as part of the name.
        QCOMPARE(remote(QStringLiteral("photos/#x.jpg")), photo);
        storage_->beginRun();
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))), QSet<QString>{QStringLiteral("#x.jpg")});
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("documents"))), QSet<QString>());

        const QString target = dir_->filePath(QStringLiteral("back.jpg"));
        QVERIFY(test::await(storage_->downloadFile(QStringLiteral("photos/#x.jpg"), target)));
        QFile back(target);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), photo);
        // The temporary .part file is gone once the download succeeds.
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));

        const QString absent = dir_->filePath(QStringLiteral("absent.jpg"));
        // A missing remote file gives false and leaves neither the target nor a .part file.
        QVERIFY(!test::await(storage_->downloadFile(QStringLiteral("photos/none.jpg"), absent)));
        QVERIFY(!QFile::exists(absent));
        QVERIFY(!QFile::exists(absent + QStringLiteral(".part")));

        test::await(storage_->deleteFile(QStringLiteral("photos/#x.jpg")));
        // Deleting a file that is already gone succeeds silently.
        test::await(storage_->deleteFile(QStringLiteral("photos/#x.jpg"))); // already gone is fine
        storage_->beginRun();
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))), QSet<QString>());
    }

    void sendsLargeFilesInChunks_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("size");
        // The rows mark the threshold: 3145728 bytes go as one plain request with no
        // Content-Range, and one byte more switches to ranged chunks.
        QTest::addColumn<int>("chunks"); // 0: one plain request
        QTest::newRow("OneDrive, 3 MiB") << Kind::microsoft << qint64(3145728) << 0;
        QTest::newRow("OneDrive, 3 MiB + 1") << Kind::microsoft << qint64(3145729) << 1;
        QTest::newRow("OneDrive, two and a bit") << Kind::microsoft << qint64(2 * 3276800 + 100) << 3;
        QTest::newRow("Google, 3 MiB") << Kind::google << qint64(3145728) << 0;
        QTest::newRow("Google, two and a bit") << Kind::google << qint64(2 * 3145728 + 100) << 3;
    }
    void sendsLargeFilesInChunks()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, size);
        QFETCH(int, chunks);
        make(kind);
        const QByteArray content = patterned(size);
        QList<qint64> sent;
        test::await(storage_->uploadFile(QStringLiteral("documents/big.pdf"), localFile(QStringLiteral("big.pdf"), content),
                                         [&](qint64 done, qint64 total) {
                                             QCOMPARE(total, size);
                                             sent.append(done);
                                         }), 60000);
        QCOMPARE(remote(QStringLiteral("documents/big.pdf")), content);
        // Progress is reported once per chunk, or once for a plain upload, and the last report
        // equals the file size.
        QCOMPARE(sent.size(), qMax(1, chunks));
        QCOMPARE(sent.last(), size);
        int ranged = 0;
        for (const test::RecordedRequest &request : server_->requests())
            ranged += !request.header("content-range").isEmpty();
        QCOMPARE(ranged, chunks);
    }

    void waitsAsTheDriveAsks_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QList<int>>("waits");
        for (Kind kind : {Kind::microsoft, Kind::google}) {
            const char *drive = kind == Kind::microsoft ? "OneDrive" : "Google";
            // A Retry-After of 120 seconds is held to 60 and one of 0 is raised to 1. An
            // unreadable value or none falls back to doubling waits from 2 seconds.
            QTest::addRow("%s, 120", drive) << kind << QByteArray("120") << QList<int>{60, 60, 60, 60};
            QTest::addRow("%s, 0", drive) << kind << QByteArray("0") << QList<int>{1, 1, 1, 1};
            QTest::addRow("%s, abc", drive) << kind << QByteArray("abc") << QList<int>{2, 4, 8, 16};
            QTest::addRow("%s, none", drive) << kind << QByteArray() << QList<int>{2, 4, 8, 16};
        }
    }
    void waitsAsTheDriveAsks()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QList<int>, waits);
        make(kind);
        FakeResponse busy = FakeResponse::json(R"({"error":{"message":"Slow down."}})", 429);
        if (!retryAfter.isEmpty())
            busy.withHeader("Retry-After", retryAfter);
        putRemote(QStringLiteral("photos/a.jpg"), "a");
        // Five busy answers use up all five tries: four waits, then the last 429's message is the
        // failure.
        drive().interject("GET", listingPrefix(), busy, 5);
        const QString failure = test::cloudFailureOf(storage_->listNames(QStringLiteral("photos")));
        QCOMPARE(delay_->seconds, waits);
        QVERIFY2(failure.endsWith(QStringLiteral("failed: Slow down. (429)")), qPrintable(failure));

        // The fifth try's answer is used when the drive relents in time.
        delay_->seconds.clear();
        storage_->beginRun();
        // Four busy answers leave the fifth try to succeed, after four waits.
        drive().interject("GET", listingPrefix(), busy, 4);
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))), QSet<QString>{QStringLiteral("a.jpg")});
        QCOMPARE(delay_->seconds.size(), 4);
    }

    void retriesOnlyWhatTheDriveMayRepeat_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("repeated");
        const FakeResponse limited = FakeResponse::json(R"({"error":{"errors":[{"reason":"userRateLimitExceeded"}],"message":"Rate"}})", 403);
        const FakeResponse forbidden = FakeResponse::json(R"({"error":{"message":"Forbidden"}})", 403);
        // Each provider retries only its own list: OneDrive 503 and 504; Google 500, 502 and a 403
        // whose reason is userRateLimitExceeded. A plain 403, a 400, a OneDrive 500 or a OneDrive
        // rate-limit 403 fails at once.
        QTest::newRow("OneDrive 503") << Kind::microsoft << FakeResponse::text("busy", 503) << true;
        QTest::newRow("OneDrive 504") << Kind::microsoft << FakeResponse::text("busy", 504) << true;
        QTest::newRow("OneDrive 500") << Kind::microsoft << FakeResponse::text("oops", 500) << false;
        QTest::newRow("OneDrive 403 rate") << Kind::microsoft << limited << false;
        QTest::newRow("Google 500") << Kind::google << FakeResponse::text("oops", 500) << true;
        QTest::newRow("Google 502") << Kind::google << FakeResponse::text("oops", 502) << true;
        QTest::newRow("Google 403 rate") << Kind::google << limited << true;
        QTest::newRow("Google 403") << Kind::google << forbidden << false;
        QTest::newRow("Google 400") << Kind::google << FakeResponse::text("bad", 400) << false;
    }
    void retriesOnlyWhatTheDriveMayRepeat()
    {
        QFETCH(Kind, kind);
        QFETCH(FakeResponse, answer);
        QFETCH(bool, repeated);
        make(kind);
        putRemote(QStringLiteral("photos/a.jpg"), "a");
        drive().interject("GET", listingPrefix(), answer, 1);
        const QString failure = test::cloudFailureOf(storage_->listNames(QStringLiteral("photos")));
        // A retried answer is followed by the normal listing, so the call succeeds after exactly
        // one wait.
        QCOMPARE(failure == QStringLiteral("(no error)"), repeated);
        QCOMPARE(delay_->seconds.size(), repeated ? 1 : 0);
    }

    void renewsTheTokenOnceAfterA401_data() { test::addBothProviders(); }
    void renewsTheTokenOnceAfterA401()
    {
        QFETCH(Kind, kind);
        make(kind);
        putRemote(QStringLiteral("photos/a.jpg"), "a");
        // The token endpoint hands out access-1 and then access-2. The drive takes only access-2,
        // so the first listing gets a 401, renews once and succeeds.
        server_->respondInTurn(identity_->tokenPath(), {FakeIdentity::token("access-1"), FakeIdentity::token("access-2")});
        drive().acceptedToken = "access-2";
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))), QSet<QString>{QStringLiteral("a.jpg")});
        QCOMPARE(server_->requestsTo(identity_->tokenPath()).size(), 2);

        // A token the drive never takes: the second 401 is the answer.
        storage_->beginRun();
        drive().acceptedToken = "access-9";
        const QString failure = test::cloudFailureOf(storage_->listNames(QStringLiteral("photos")));
        QVERIFY2(failure.endsWith(QStringLiteral("failed: Access token is invalid. (401)")), qPrintable(failure));
        // With a token the drive never takes, there is one more renewal (three token requests in
        // all), and the second 401 becomes the failure instead of a loop.
        QCOMPARE(server_->requestsTo(identity_->tokenPath()).size(), 3);
    }

    void givesUpAfterRepeatedNetworkFailures_data() { test::addBothProviders(); }
    void givesUpAfterRepeatedNetworkFailures()
    {
        QFETCH(Kind, kind);
        make(kind);
        putRemote(QStringLiteral("photos/a.jpg"), "a");
        // Four bodies cut off midway: network failures get four tries with waits of 2, 4 and 8
        // seconds, then the connection message.
        drive().interject("GET", listingPrefix(), FakeResponse::text("cut off", 200).as(Behaviour::dropMidBody), 4);
        QCOMPARE(test::cloudFailureOf(storage_->listNames(QStringLiteral("photos"))),
                 QStringLiteral("Could not reach %1. Check your internet connection.").arg(name()));
        QCOMPARE(delay_->seconds, (QList<int>{2, 4, 8}));
    }

    void retriesASilentDriveAtOnceThenGivesUp_data() { test::addBothProviders(); }
    void retriesASilentDriveAtOnceThenGivesUp()
    {
        using namespace std::chrono_literals;
        QFETCH(Kind, kind);
        // Short timeouts keep the test quick. Three silent answers are retried and the fourth try
        // succeeds; four silent answers fail.
        make(kind, HttpTimeouts{10s, 300ms});
        putRemote(QStringLiteral("photos/a.jpg"), "a");
        drive().interject("GET", listingPrefix(), FakeResponse::text("x").as(Behaviour::neverAnswer), 3);
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))), QSet<QString>{QStringLiteral("a.jpg")});
        drive().interject("GET", listingPrefix(), FakeResponse::text("x").as(Behaviour::neverAnswer), 4);
        storage_->beginRun();
        QCOMPARE(test::cloudFailureOf(storage_->listNames(QStringLiteral("photos"))),
                 QStringLiteral("%1 took too long to respond.").arg(name()));
        // Silent drives are retried at once, so no wait is ever asked for.
        QCOMPARE(delay_->seconds, QList<int>());
    }

    void aDroppedDownloadLeavesNothing_data() { test::addBothProviders(); }
    void aDroppedDownloadLeavesNothing()
    {
        QFETCH(Kind, kind);
        make(kind);
        putRemote(QStringLiteral("photos/a.jpg"), patterned(200000));
        const QByteArray prefix = kind == Kind::microsoft ? "/download/" : "/drive/v3/files/";
        // Aimed at the file-content download path of each provider, not at the listing.
        drive().interject("GET", prefix,
                          FakeResponse::withBody(patterned(200000), 200, "application/octet-stream").as(Behaviour::dropMidBody));
        const QString target = dir_->filePath(QStringLiteral("a.jpg"));
        QCOMPARE(test::cloudFailureOf(storage_->downloadFile(QStringLiteral("photos/a.jpg"), target)),
                 QStringLiteral("Lost the connection to %1 while downloading. Try again.").arg(name()));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        // Nothing at all is left in the folder, not even a partly written file under another name.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
    }

    // A download that ends short of the size the drive lists is a lost connection, however
    // whole the reply looked; where no size is listed there is nothing to hold it to.
    void aDownloadShortOfItsListedSizeLeavesNothing_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("listsSizes");
        QTest::addColumn<qint64>("bytesLost");
        QTest::addColumn<bool>("kept");
        for (const Kind kind : {Kind::microsoft, Kind::google}) {
            const char *drive = kind == Kind::microsoft ? "OneDrive" : "Google Drive";
            QTest::addRow("%s, whole", drive) << kind << true << qint64(0) << true;
            QTest::addRow("%s, one byte short", drive) << kind << true << qint64(1) << false;
            QTest::addRow("%s, half", drive) << kind << true << qint64(100000) << false;
            // Without a listed size, a body one byte short cannot be told from a whole one and is
            // kept as it came.
            QTest::addRow("%s, no size listed", drive) << kind << false << qint64(1) << true;
        }
    }
    void aDownloadShortOfItsListedSizeLeavesNothing()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, listsSizes);
        QFETCH(qint64, bytesLost);
        QFETCH(bool, kept);
        make(kind);
        const QByteArray content = patterned(200000);
        putRemote(QStringLiteral("photos/a.jpg"), content);
        drive().listsSizes = listsSizes;
        drive().downloadBytesLost = bytesLost;
        const QString target = dir_->filePath(QStringLiteral("a.jpg"));
        if (kept) {
            QVERIFY(test::await(storage_->downloadFile(QStringLiteral("photos/a.jpg"), target)));
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The kept file is exactly what arrived, the full content minus any bytes lost.
            QCOMPARE(file.readAll(), content.left(content.size() - bytesLost));
            QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
        } else {
            QCOMPARE(test::cloudFailureOf(storage_->downloadFile(QStringLiteral("photos/a.jpg"), target)),
                     QStringLiteral("Lost the connection to %1 while downloading. Try again.").arg(name()));
            QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
        }
        // The fake recorded no protocol faults, so the requests themselves were well formed in
        // every row.
        QCOMPARE(drive().faults, QStringList());
    }

    // Google Drive: a file this run wrote has no listed size yet, and downloads unchecked.
    void googleDownloadsWhatThisRunWroteUnchecked()
    {
        make(Kind::google);
        test::await(storage_->uploadFile(QStringLiteral("photos/a.jpg"), localFile(QStringLiteral("up.jpg"), "picture"), {}));
        // The file was written in this run, so the client has no listed size for it, and a
        // download one byte short still succeeds.
        google_->downloadBytesLost = 1;
        const QString target = dir_->filePath(QStringLiteral("a.jpg"));
        QVERIFY(test::await(storage_->downloadFile(QStringLiteral("photos/a.jpg"), target)));
        // The next run lists the size and holds the download to it.
        storage_->beginRun();
        QCOMPARE(test::cloudFailureOf(storage_->downloadFile(QStringLiteral("photos/a.jpg"), target)),
                 QStringLiteral("Lost the connection to Google Drive while downloading. Try again."));
    }

    void oneDriveListsEveryPageOnGraphOnly()
    {
        make(Kind::microsoft);
        // With two files per page, the three photos need one follow-up page, fetched from the next
        // link with the same bearer token.
        graph_->pageSize = 2;
        for (const char *file : {"photos/1.jpg", "photos/2.jpg", "photos/3.jpg", "documents/x.pdf"})
            graph_->files.insert(QString::fromLatin1(file), "x");
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))),
                 (QSet<QString>{QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg")}));
        QCOMPARE(server_->requestsTo("/graph-next").size(), 1);
        QCOMPARE(server_->requestsTo("/graph-next").value(0).header("authorization"), QByteArray("Bearer access-1"));

        // A next link pointing at another host is refused before any request, so the token is not
        // sent to it.
        graph_->nextLinkHost = QStringLiteral("localhost");
        server_->clearRequests();
        QVERIFY(test::cloudFailureOf(storage_->listNames(QStringLiteral("photos"))).contains(QStringLiteral("outside Microsoft Graph")));
        QCOMPARE(server_->requestsTo("/graph-next").size(), 0);
    }

    void oneDriveRetriesAFailingChunkThenCancels()
    {
        make(Kind::microsoft);
        const QByteArray content = patterned(3145729);
        // A chunk PUT answered 500 is retried, unlike a OneDrive listing answered 500: four tries,
        // three waits, then the last error.
        graph_->interject("PUT", "/session/", FakeResponse::json(R"({"error":{"message":"Oops."}})", 500), 4);
        QCOMPARE(test::cloudFailureOf(storage_->uploadFile(QStringLiteral("photos/b.jpg"), localFile(QStringLiteral("b.jpg"), content), {})),
                 QStringLiteral("Uploading photos/b.jpg failed: Oops. (500)"));
        QCOMPARE(delay_->seconds, (QList<int>{2, 4, 8}));
        // The upload session is cancelled once after the failure, and no partial file appears
        // under the name.
        QCOMPARE(graph_->cancelledSessions, 1);
        QVERIFY(!graph_->files.contains(QStringLiteral("photos/b.jpg")));
    }

    // Another device writes the records after this one read them, or creates them after
    // this one found none: this one's write is refused and theirs stays.
    void theRecordsAreWrittenOnlyOverTheCopyRead_data() { test::addBothProviders(); }
    void theRecordsAreWrittenOnlyOverTheCopyRead()
    {
        QFETCH(Kind, kind);
        make(kind);
        const std::unique_ptr<CloudStorage> other = otherStorage(kind);
        // Each write in this test is preceded by a fresh run and a read, the sequence a device
        // uses before writing the records.
        const auto written = [](CloudStorage &storage, const QString &text) {
            storage.beginRun();
            test::await(storage.downloadText());
            return test::await(storage.uploadText(text));
        };
        const auto onDrive = [&other] {
            other->beginRun();
            return test::await(other->downloadText());
        };

        storage_->beginRun();
        QCOMPARE(test::await(storage_->downloadText()), std::nullopt);
        QVERIFY(written(*other, QStringLiteral("theirs")));
        // storage_ read no records, but the other device has created them since, so this write
        // returns false and changes nothing.
        QVERIFY(!test::await(storage_->uploadText(QStringLiteral("mine"))));
        QCOMPARE(onDrive(), std::optional<QString>(QStringLiteral("theirs")));

        storage_->beginRun();
        QCOMPARE(test::await(storage_->downloadText()), std::optional<QString>(QStringLiteral("theirs")));
        QVERIFY(written(*other, QStringLiteral("theirs, later")));
        // The copy storage_ read has since been overwritten by the other device, so the write is
        // refused again.
        QVERIFY(!test::await(storage_->uploadText(QStringLiteral("mine"))));
        QCOMPARE(onDrive(), std::optional<QString>(QStringLiteral("theirs, later")));

        // Read afresh, the write goes through.
        QVERIFY(written(*storage_, QStringLiteral("mine")));
        QCOMPARE(onDrive(), std::optional<QString>(QStringLiteral("mine")));
    }

    void googleReadingNeverCreatesTheFolder()
    {
        make(Kind::google);
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))), QSet<QString>());
        QCOMPARE(test::await(storage_->downloadText()), std::nullopt);
        QVERIFY(!test::await(storage_->downloadFile(QStringLiteral("photos/a.jpg"), dir_->filePath(QStringLiteral("a")))));
        test::await(storage_->deleteFile(QStringLiteral("records.json")));
        // Reading, listing, downloading and deleting on an empty drive create nothing. Every
        // request to /drive/v3/files is a GET with the folder query alone.
        QVERIFY(google_->files.isEmpty());
        const QList<test::RecordedRequest> looks = server_->requestsTo("/drive/v3/files");
        QVERIFY(!looks.isEmpty());
        for (const test::RecordedRequest &request : looks) {
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.query, test::FakeGoogleDrive::folderQuery());
        }

        // The first write creates the sync folder and then records.json inside it, so files[1]'s
        // parent is files[0]'s id.
        test::await(storage_->uploadText(QStringLiteral("{}")));
        QCOMPARE(google_->files.size(), 2);
        QVERIFY(google_->files.at(0).folder);
        QCOMPARE(google_->files.at(1).parent, google_->files.at(0).id);
        QCOMPARE(google_->contentOf(QStringLiteral("records.json")), QByteArray("{}"));
    }

    void googleReadsTheNewestOfANameAndTidiesTheRest()
    {
        make(Kind::google);
        // Two entries per page; with the folder and five files, the client asks for the folder and
        // then reads three pages of the folder's listing.
        google_->pageSize = 2;
        google_->addFolder();
        const QDateTime t0(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
        google_->addFile(QStringLiteral("records.json"), "old", t0);
        google_->addFile(QStringLiteral("photos/a.jpg"), "a", t0);
        google_->addFile(QStringLiteral("records.json"), "new", t0.addSecs(60));
        google_->addFile(QStringLiteral("photos/a.jpg"), "a2", t0); // same time: the first listed stays
        google_->addFile(QStringLiteral("photos/b.jpg"), "b", t0);
        // Of two records.json files, the one with the later modified time is read.
        QCOMPARE(test::await(storage_->downloadText()), std::optional<QString>(QStringLiteral("new")));
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("photos"))),
                 (QSet<QString>{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
        QCOMPARE(server_->requestsTo("/drive/v3/files").size(), 4); // the folder, then three pages
        QVERIFY(server_->requestsTo("/drive/v3/files").last().query.endsWith("&pageToken=page-4"));

        test::await(storage_->uploadText(QStringLiteral("newest")));
        // Writing the records leaves exactly one records.json: the older duplicate is removed
        // along the way.
        QCOMPARE(google_->countNamed(QStringLiteral("records.json")), 1);
        QCOMPARE(google_->contentOf(QStringLiteral("records.json")), QByteArray("newest"));

        const QString dir = dir_->filePath(QStringLiteral("a.jpg"));
        QVERIFY(test::await(storage_->downloadFile(QStringLiteral("photos/a.jpg"), dir)));
        QFile a(dir);
        QVERIFY(a.open(QIODevice::ReadOnly));
        // Both copies of photos/a.jpg have the same time, so the first listed ("a") is the one
        // read.
        QCOMPARE(a.readAll(), QByteArray("a"));

        server_->clearRequests();
        test::await(storage_->deleteFile(QStringLiteral("photos/a.jpg")));
        QCOMPARE(google_->countNamed(QStringLiteral("photos/a.jpg")), 0);
        // Deleting a name removes every copy of it, in two requests.
        QCOMPARE(server_->requests().size(), 2);
    }

    // Drive stores a new file and its answer is lost: the repeat finds the file rather than
    // making a second one of the name.
    void googleMakesAFileOnceWhenItsAnswerIsLost_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a photo") << "photos/a.jpg";
        QTest::newRow("the records") << "records.json";
    }
    void googleMakesAFileOnceWhenItsAnswerIsLost()
    {
        QFETCH(QString, name);
        make(Kind::google);
        google_->addFolder();
        // The fake stores the first upload but loses its answer. The client must find that file on
        // the next try instead of creating a second file with the name.
        google_->dropAnswersAfterStoring = 1;
        if (name == u"records.json")
            test::await(storage_->uploadText(QStringLiteral("{}")));
        else
            test::await(storage_->uploadFile(name, localFile(QStringLiteral("a.jpg"), "picture"), {}));
        QCOMPARE(google_->countNamed(name), 1);
        // Only one request reaches the upload endpoint that creates files.
        QCOMPARE(server_->requestsTo("/upload/drive/v3/files").size(), 1);
        QVERIFY(google_->faults.isEmpty());
        // Later writes go to that one file.
        if (name == u"records.json")
            test::await(storage_->uploadText(QStringLiteral("{\"again\":1}")));
        else
            test::await(storage_->uploadFile(name, localFile(QStringLiteral("a.jpg"), "picture 2"), {}));
        // Later writes update that single file rather than adding another.
        QCOMPARE(google_->countNamed(name), 1);
    }

    // A download that finds this computer's disk full says why.
    void aDownloadOntoAFullDiskSaysWhy_data() { test::addBothProviders(); }
    void aDownloadOntoAFullDiskSaysWhy()
    {
        QFETCH(Kind, kind);
        make(kind);
        const QString folder = dir_->filePath(QStringLiteral("full"));
        test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, folder);
        // Filling a file system is not possible everywhere; the test is skipped with the helper's
        // reason.
        if (const std::optional<QString> why = disk.unavailable())
            QSKIP(qPrintable(*why));
        putRemote(QStringLiteral("photos/a.jpg"), patterned(3000));
        const QString target = QDir(folder).filePath(QStringLiteral("a.jpg"));
        disk.fill();
        QString said;
        try {
            test::await(storage_->downloadFile(QStringLiteral("photos/a.jpg"), target));
        } catch (const CloudError &e) {
            said = e.message();
        }
        // Space is released before the checks so that the folder can be cleaned up whatever the
        // outcome.
        disk.release();
        // The message names the remote file and ends with the system's own reason for the failed
        // write.
        QCOMPARE(said, QStringLiteral("Could not save photos/a.jpg on this computer: %1.").arg(disk.reason()));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }

    void googleChecksTheFolderIdFromThePeer()
    {
        make(Kind::google);
        // A folder id full of quotes is rejected before it is put into any later query.
        google_->addFolder(QStringLiteral("x' or name contains '"));
        QCOMPARE(test::cloudFailureOf(storage_->listNames(QStringLiteral("photos"))),
                 QStringLiteral("Google Drive returned an unusable id for the PELD Sync folder."));
        // Apart from token requests, only the folder lookup was made.
        QCOMPARE(server_->requests().size() - server_->requestsTo(identity_->tokenPath()).size(), 1);
    }

    void googleResumesWhereDriveSays()
    {
        make(Kind::google);
        google_->addFolder();
        // After the first chunk the fake says it holds only bytes 0 to 999. The next chunk
        // therefore starts at 1000, not at 3145728, and the rest follows on from where that chunk
        // ends.
        google_->keepOfFirstChunk = 1000; // Drive holds bytes 0-999 after the first chunk
        const QByteArray content = patterned(5000000);
        test::await(storage_->uploadFile(QStringLiteral("documents/r.pdf"), localFile(QStringLiteral("r.pdf"), content), {}),
                    60000);
        QStringList ranges;
        for (const test::RecordedRequest &r : server_->requests()) {
            if (r.method == "PUT")
                ranges.append(QString::fromLatin1(r.header("content-range")));
        }
        // Three PUTs: 3145728 bytes from 0, 3145728 bytes from 1000, then the remaining 1853272
        // bytes.
        QCOMPARE(ranges, (QStringList{QStringLiteral("bytes 0-3145727/5000000"), QStringLiteral("bytes 1000-3146727/5000000"),
                                      QStringLiteral("bytes 3146728-4999999/5000000")}));
        QCOMPARE(google_->contentOf(QStringLiteral("documents/r.pdf")), content);
    }

    void googleGivesUpOnAnUploadThatNeverMoves_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("chunksOnly");
        // A 308 with no Range header means nothing was stored. Repeated without end, the client
        // gives up without waiting.
        QTest::newRow("308 without range forever") << FakeResponse::empty(308) << QList<int>{}
                                                   << "Uploading photos/c.jpg failed: Google Drive did not accept the upload."
                                                   << false;
        // A 400 on every chunk gives five tries with waits of 4, 8, 16 and 32 seconds, then the
        // last error.
        QTest::newRow("five failed chunks") << FakeResponse::json(R"({"error":{"message":"Nope."}})", 400)
                                            << QList<int>{4, 8, 16, 32} << "Uploading photos/c.jpg failed: Nope. (400)"
                                            << true;
    }
    void googleGivesUpOnAnUploadThatNeverMoves()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QList<int>, waits);
        QFETCH(QString, message);
        QFETCH(bool, chunksOnly);
        make(Kind::google);
        google_->addFolder();
        // The count of 1000 covers every PUT the upload can make in this test.
        google_->interject("PUT", "/upload/session/", answer, 1000, chunksOnly);
        QCOMPARE(test::cloudFailureOf(storage_->uploadFile(QStringLiteral("photos/c.jpg"), localFile(QStringLiteral("c.jpg"), patterned(3145729)), {})),
                 message);
        QCOMPARE(delay_->seconds, waits);
        // Both ways of giving up cancel the session once, and no file is left under the name.
        QCOMPARE(google_->cancelledSessions, 1);
        QCOMPARE(google_->countNamed(QStringLiteral("photos/c.jpg")), 0);
    }

    // An empty file goes up with "Content-Length: 0" (the fake answers 411 without it,
    // as real servers do) and comes back empty.
    void sendsAnEmptyFileWithItsLength_data() { test::addBothProviders(); }
    void sendsAnEmptyFileWithItsLength()
    {
        QFETCH(Kind, kind);
        make(kind);
        test::await(storage_->uploadFile(QStringLiteral("documents/empty.pdf"), localFile(QStringLiteral("e.pdf"), {}), {}));
        QCOMPARE(drive().faults, QStringList());
        const QByteArray upload = kind == Kind::microsoft ? "/v1.0/me/drive/special/approot:/documents/empty.pdf:/content"
                                                          : "/upload/drive/v3/files";
        int uploads = 0;
        for (const test::RecordedRequest &request : server_->requests()) {
            if (request.method == "PUT" || request.method == "POST" || request.method == "PATCH")
                QCOMPARE(request.header("content-length"), QByteArray::number(request.body.size()));
            uploads += request.pathOnly() == upload;
        }
        // The empty file goes up in exactly one request to the provider's upload path.
        QCOMPARE(uploads, 1);
        storage_->beginRun();
        QCOMPARE(test::await(storage_->listNames(QStringLiteral("documents"))), QSet<QString>{QStringLiteral("empty.pdf")});
        const QString target = dir_->filePath(QStringLiteral("back.pdf"));
        QVERIFY(test::await(storage_->downloadFile(QStringLiteral("documents/empty.pdf"), target)));
        QCOMPARE(QFileInfo(target).size(), 0);
        // The download creates a real empty file, not nothing.
        QVERIFY(QFileInfo(target).isFile());
    }

    // Files are not held to the limit of an answer that is kept in memory.
    void downloadsAFileLargerThan64MiB_data() { test::addBothProviders(); }
    void downloadsAFileLargerThan64MiB()
    {
        QFETCH(Kind, kind);
        make(kind);
        // 64 MiB and 4099 bytes, so the file is larger than that limit and not a whole number of
        // MiB.
        const QByteArray content = patterned(64LL * 1024 * 1024 + 4099);
        putRemote(QStringLiteral("documents/big.pdf"), content);
        const QString target = dir_->filePath(QStringLiteral("big.pdf"));
        QVERIFY(test::await(storage_->downloadFile(QStringLiteral("documents/big.pdf"), target)));
        QCOMPARE(QFileInfo(target).size(), content.size());
        QCOMPARE(test::fileDigest(target), digestOf(content));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }

    // A drive that sends its answer one byte every 100 ms is given up at the request's
    // deadline, without trying again.
    void givesUpOnATricklingDriveAtTheDeadline_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("download");
        QTest::newRow("OneDrive listing") << Kind::microsoft << false;
        QTest::newRow("OneDrive download") << Kind::microsoft << true;
        QTest::newRow("Google Drive listing") << Kind::google << false;
        QTest::newRow("Google Drive download") << Kind::google << true;
    }
    void givesUpOnATricklingDriveAtTheDeadline()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, download);
        // The client's deadline timers are handed to the test, so they fire only when finishAll is
        // called, not by wall-clock time.
        test::ManualDelay deadlines;
        HttpTimeouts timeouts;
        timeouts.deadlineTimer = &deadlines;
        make(kind, timeouts);
        putRemote(QStringLiteral("photos/a.jpg"), patterned(3000));
        const QByteArray prefix = !download ? listingPrefix()
                                  : kind == Kind::microsoft ? QByteArray("/download/")
                                                            : QByteArray("/drive/v3/files/");
        const FakeResponse slow = download ? FakeResponse::withBody(patterned(3000), 200, "application/octet-stream")
                                           : FakeResponse::json(R"({"value":[], "files":[]})" + QByteArray(2000, ' '));
        // Only the next matching GET trickles; the requests before it are answered normally.
        drive().interject("GET", prefix, FakeResponse(slow).trickling());
        const QString target = dir_->filePath(QStringLiteral("a.jpg"));

        std::unique_ptr<test::RunningTask> request;
        if (download)
            request = std::make_unique<test::RunningTask>(storage_->downloadFile(QStringLiteral("photos/a.jpg"), target));
        else
            request = std::make_unique<test::RunningTask>(storage_->listNames(QStringLiteral("photos")));
        // The deadlines of the requests before the trickling one pass harmlessly.
        QTRY_VERIFY(server_->slowBytesSent() >= 5);
        QVERIFY(!request->done());
        deadlines.finishAll();
        // A download gets the time its announced body needs; a listing, kept in memory, none.
        if (download) {
            // After its first deadline a download starts another timer for its announced body,
            // which must also run out before the download is given up.
            QTRY_VERIFY(deadlines.pendingCount() > 0);
            QVERIFY(!request->done());
            deadlines.finishAll();
        }
        QTRY_VERIFY(request->done());
        QCOMPARE(request->failure(), QStringLiteral("%1 took too long to respond.").arg(name()));
        int trickled = 0;
        for (const test::RecordedRequest &r : server_->requests())
            trickled += r.method == "GET" && r.path.startsWith(prefix);
        // The trickling request was made once, so a deadline failure is never retried.
        QCOMPARE(trickled, 1);
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }

    // A redirect to another host is not followed, and the owner reads why.
    void aRedirectElsewhereIsRefused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("OneDrive") << Kind::microsoft << "Listing photos failed: HTTP 302";
        QTest::newRow("Google Drive") << Kind::google
                                      << "Google Drive redirected the request to another address, which PELD does not "
                                         "follow.";
    }
    void aRedirectElsewhereIsRefused()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        make(kind);
        putRemote(QStringLiteral("photos/a.jpg"), "a");
        QUrl elsewhere = server_->url(QStringLiteral("/elsewhere"));
        // Same server and port under another host name, so following the redirect would be a
        // request to another host.
        elsewhere.setHost(QStringLiteral("localhost"));
        // Interjected with no count, so only the next listing gets the redirect.
        drive().interject("GET", listingPrefix(), FakeResponse::empty(302).withHeader("Location", elsewhere.toEncoded()));
        QCOMPARE(test::cloudFailureOf(storage_->listNames(QStringLiteral("photos"))), message);
        // The redirect is neither followed nor retried, so /elsewhere sees no request and no wait
        // is asked for.
        QCOMPARE(server_->requestsTo("/elsewhere").size(), 0);
        QCOMPARE(delay_->seconds, QList<int>());
    }

    // A listing answer that is not the listing Drive sends fails instead of reading as
    // an empty folder.
    void googleRefusesAListingItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        // The folder lookup and the file listing use different fields parameters, so each prefix
        // reaches only one of them.
        const QByteArray folder = "/drive/v3/files?fields=files";
        const QByteArray listing = "/drive/v3/files?fields=nextPageToken";
        const QString folderFailure =
            QStringLiteral("Looking for the PELD Sync folder failed: Google Drive sent an unreadable listing.");
        const QString listingFailure = QStringLiteral("Listing files failed: Google Drive sent an unreadable listing.");
        QTest::newRow("listing, not JSON") << listing << FakeResponse::text("<html>Service unavailable</html>")
                                           << listingFailure;
        QTest::newRow("listing, cut JSON") << listing << FakeResponse::json(R"({"files":[{"id":"file1")") << listingFailure;
        QTest::newRow("listing, an array") << listing << FakeResponse::json("[]") << listingFailure;
        QTest::newRow("listing, no files") << listing << FakeResponse::json(R"({"nextPageToken":"page-2"})")
                                           << listingFailure;
        QTest::newRow("listing, files not a list") << listing << FakeResponse::json(R"({"files":{}})") << listingFailure;
        QTest::newRow("folder, not JSON") << folder << FakeResponse::text("garbled") << folderFailure;
        QTest::newRow("folder, no files") << folder << FakeResponse::json("{}") << folderFailure;
    }
    void googleRefusesAListingItCannotRead()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        make(Kind::google);
        putRemote(QStringLiteral("records.json"), "{}");
        google_->interject("GET", prefix, answer);
        QCOMPARE(test::cloudFailureOf(storage_->listNames(QStringLiteral("photos"))), message);
        // A listing that cannot be read never leads the client to delete or duplicate
        // records.json.
        QCOMPARE(google_->countNamed(QStringLiteral("records.json")), 1);
    }

    void noTokenReachesTheLog_data() { test::addBothProviders(); }
    void noTokenReachesTheLog()
    {
        QFETCH(Kind, kind);
        make(kind);
        // The first token is accepted; the renewal after the later 401 gets invalid_grant, which
        // the client reports as an expired sign-in.
        server_->respondInTurn(identity_->tokenPath(), {FakeIdentity::token("secret-access-1"), FakeIdentity::error("invalid_grant")});
        drive().acceptedToken = "secret-access-1";
        putRemote(QStringLiteral("photos/a.jpg"), "a");
        // Log lines are captured while this object exists; it is reset before the checks so that
        // capture stops first.
        auto log = std::make_unique<test::CapturedLog>();
        test::await(storage_->listNames(QStringLiteral("photos")));
        drive().acceptedToken = "other";
        storage_->beginRun();
        const QString failure = test::cloudFailureOf(storage_->listNames(QStringLiteral("photos")));
        const QStringList lines = log->lines;
        log.reset();
        QVERIFY(failure.contains(QStringLiteral("sign-in has expired")));
        const QString all = lines.join(QLatin1Char('\n'));
        // Something was logged, so the check below looks at real output and not at an empty log.
        QVERIFY(!lines.isEmpty());
        QVERIFY(!all.contains(QStringLiteral("secret-access-1")));
        QVERIFY(!all.contains(QStringLiteral("refresh-1")));
    }
};

QTEST_GUILESS_MAIN(TestCloudStorage)
#include "tst_cloud_storage.moc"
