#pragma once

#include "support/fake_http_server.h"
#include "sync/cloud_provider.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>

namespace peld::test {

// The identity service of one provider on the fake server: `provider()` is the sign-in
// table with every address on 127.0.0.1; answers are scripted on the paths below.
struct FakeIdentity {
    enum class Kind { microsoft, google };

    FakeIdentity(Kind kind, FakeHttpServer &server) : kind(kind), server(server) {}

    Kind kind;
    FakeHttpServer &server;

    QByteArray deviceCodePath() const;
    QByteArray tokenPath() const;
    QByteArray profilePath() const;
    CloudProvider provider() const;

    // A device authorization answer with the provider's own field names.
    FakeResponse deviceCode(const QByteArray &extraJson = {}) const;
    static FakeResponse error(const QByteArray &code, const QByteArray &description = {});
    static FakeResponse token(const QByteArray &access, const QByteArray &refresh = {}, int expiresIn = 3600,
                              const QByteArray &extraJson = {});
    // A token endpoint that hands out `access` for the refresh token "refresh-1".
    void renewWith(const QByteArray &access, int expiresIn = 3600) const;
};

// What every fake drive shares: the access token it accepts, scripted answers that come
// before its own, and the faults it saw in what the client sent.
class FakeDriveBase {
public:
    explicit FakeDriveBase(FakeHttpServer &server) : server_(server) {}
    virtual ~FakeDriveBase() = default;

    QByteArray acceptedToken = "access-1";
    QStringList faults; // protocol faults of the client; a test expects none
    // Whether listings and items say each file's size, as the real drives do.
    bool listsSizes = true;
    // Bytes left off the end of each download, which still ends as if it were whole: what
    // a reply cut short by a closed connection can look like.
    qint64 downloadBytesLost = 0;
    // Sizes listed for these remote paths in place of their true ones: a listing that
    // lies, or a file whose bytes a test sends itself.
    QHash<QString, qint64> listedSizes;

    // The next `times` requests whose method and path start as given (and that carry a
    // body, with `withBodyOnly`) get `response`.
    void interject(const QByteArray &method, const QByteArray &pathPrefix, FakeResponse response, int times = 1,
                   bool withBodyOnly = false);

    // Each called once, once the drive has worked out its answer to the next read of the
    // records document (on Google Drive also: to the next check of its version) and before
    // that answer goes out: the test runs another device's sync while this one is held
    // between its read and its write, or at its last check before the write.
    std::function<void()> afterRecordsRead;
    std::function<void()> afterRecordsChecked;
    // Called once, after the drive stored the next write of the records document and
    // before its answer goes out: another device syncs between that write and what the
    // writing run does next.
    std::function<void()> afterRecordsWritten;
    // `act` is called once, as the next request of `method` whose path starts with
    // `pathPrefix` arrives and before the drive works out its answer.
    void beforeAnswering(const QByteArray &method, const QByteArray &pathPrefix, std::function<void()> act);

protected:
    // `response` on its way out, after any hook the request calls for.
    FakeResponse holding(const RecordedRequest &request, FakeResponse response);
    virtual bool readsRecords(const RecordedRequest &) const { return false; }
    virtual bool checksRecords(const RecordedRequest &) const { return false; }
    virtual bool writesRecords(const RecordedRequest &) const { return false; }
    // Called first for every request.
    void arriving(const RecordedRequest &request);

    // A scripted answer or a 401 for a wrong token, before the drive's own answer.
    std::optional<FakeResponse> before(const RecordedRequest &request, bool needsToken);
    // A file's bytes as a download sends them.
    FakeResponse download(const QByteArray &content) const;
    QByteArray base() const;
    qint64 sizeListedFor(const QString &remotePath, const QByteArray &content) const;
    FakeHttpServer &server_;

private:
    struct Interjection {
        QByteArray method;
        QByteArray prefix;
        FakeResponse response;
        int times;
        bool withBodyOnly;
    };
    QList<Interjection> interjections_;
    struct Hold {
        QByteArray method;
        QByteArray prefix;
        std::function<void()> act;
    };
    std::optional<Hold> hold_;
};

// Microsoft Graph's application folder: files by path, listings in pages of `pageSize`,
// download links that refuse an "Authorization" header, and upload sessions that check
// each chunk follows the one before.
class FakeGraphDrive final : public FakeDriveBase {
public:
    explicit FakeGraphDrive(FakeHttpServer &server);

    QMap<QString, QByteArray> files; // remote path -> content
    int pageSize = 200;
    // The eTag an item's lookup gives; "If-Match" on a write that names another is
    // refused with 412, as is a new file "conflictBehavior=fail" finds there with 409.
    QByteArray eTagOf(const QString &path) const;
    int cancelledSessions = 0;
    QString nextLinkHost; // when set, next links point at this host instead

private:
    FakeResponse answer(const RecordedRequest &request);
    bool readsRecords(const RecordedRequest &request) const override;
    bool writesRecords(const RecordedRequest &request) const override;
    struct Session {
        QString path;
        qint64 size = -1;
        QByteArray received;
    };
    void store(const QString &path, const QByteArray &content);
    QHash<QString, int> writes_; // writes of each path through the drive
    QHash<QByteArray, Session> sessions_;
    int nextSession_ = 0;
};

// Drive v3 with the per-file scope: files by id in one folder, listings with page tokens,
// folder creation, byte-exact multipart bodies and resumable sessions answering 308.
class FakeGoogleDrive final : public FakeDriveBase {
public:
    explicit FakeGoogleDrive(FakeHttpServer &server);

    struct File {
        QString id;
        QString name;
        QString parent;
        QDateTime modified;
        QByteArray content;
        bool folder = false;
        QDateTime created;
        qint64 version = 1; // grows with every change of the file
        struct Revision {
            QString id;
            QByteArray content;
            QDateTime modified;
        };
        QList<Revision> revisions = {}; // of a file's content, the oldest first
    };
    QList<File> files;
    int pageSize = 1000;
    int cancelledSessions = 0;
    // When set, a session keeps only this many bytes of its first chunk.
    qint64 keepOfFirstChunk = -1;
    // The next this many small uploads are stored, and then their answer is lost (the
    // connection drops part-way through it).
    int dropAnswersAfterStoring = 0;

    // Called as a folder is asked for, before Drive makes it: the test acts as another
    // device that made its own a moment earlier.
    std::function<void()> beforeFolderMade;
    // Called once, after the answer to the next look for the "PELD Sync" folders is worked
    // out and before it goes out.
    std::function<void()> afterFoldersListed;

    QString addFolder(const QString &id = QStringLiteral("folder1"), const QDateTime &created = {});
    QString addFile(const QString &name, const QByteArray &content, const QDateTime &modified,
                    const QString &parent = QStringLiteral("folder1"));
    // The content of the file of that name in the folder (the first when several), or null.
    QByteArray contentOf(const QString &name) const;
    int countNamed(const QString &name) const;
    // The same inside one folder.
    QByteArray contentOf(const QString &name, const QString &parent) const;

    static QByteArray folderQuery();
    // The folders named "PELD Sync" in the root.
    int folderCount() const;

private:
    FakeResponse answer(const RecordedRequest &request);
    // Revisions, moves and the version check with the head revision: what several devices
    // at once need.
    std::optional<FakeResponse> answerShared(const RecordedRequest &request);
    void changeContent(File &file, const QByteArray &content);
    const File *byIdConst(const QString &id) const;
    bool readsRecords(const RecordedRequest &request) const override;
    bool checksRecords(const RecordedRequest &request) const override;
    bool writesRecords(const RecordedRequest &request) const override;
    FakeResponse list(const RecordedRequest &request);
    File *byId(const QString &id);
    struct Session {
        QString existingId;
        QString name;
        QString parent;
        qint64 size = 0;
        QByteArray received;
    };
    QHash<QByteArray, Session> sessions_;
    int nextId_ = 100;
};

} // namespace peld::test
