/*
 * Tests the device-code sign-in against a local fake identity server that plays either Microsoft
 * or Google, using a fake clock, a recording delay and an in-memory secret store from the
 * CloudPeers base. beginSignIn gets a device code. completeSignIn then polls the token path until
 * an answer ends it, fetches the profile and keeps the refresh token and the account label in the
 * secret store. accessToken later reuses or renews the access token, and signOut ends the sign-in.
 * Each test calls makeAuth or builds its own DeviceCodeAuth, queues answers on server_, then
 * checks cloudFailureOf's message, the stored secrets and the requests the server saw.
 */
#include "platform/file_secret_store.h"
#include "sync/cloud_errors.h"
#include "sync/device_code_auth.h"

#include "support/advancing_delay.h"
#include "support/await.h"
#include "support/cloud_test_kit.h"
#include "support/fake_cloud_peers.h"
#include "support/memory_secret_store.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using test::FakeIdentity;
using test::FakeResponse;
using Kind = FakeIdentity::Kind;



// server_, secrets_, clock_, delay_, identity_ and auth_ are not declared here; they come from the
// protected CloudPeers base, whose peers init starts before each test and cleanup stops after it.
class TestDeviceCodeAuth : public QObject, protected test::CloudPeers {
    Q_OBJECT

    QString company() const { return identity_->kind == Kind::microsoft ? "Microsoft" : "Google"; }
    QString drive() const { return identity_->kind == Kind::microsoft ? "OneDrive" : "Google Drive"; }
    QString refreshKey() const { return identity_->provider().refreshTokenKey; }
    QString accountKey() const { return identity_->provider().accountKey; }
    // Builds the DeviceCode that beginSignIn would return: fixed device and user codes, no
    // verification address, and an expiry counted from the fake clock's current time. With it a
    // test can call completeSignIn directly and choose the lifetime and the poll interval.
    DeviceCode codeFor(int lifetimeSeconds = 900, int interval = 5) const
    {
        return DeviceCode{QStringLiteral("dev-code-5521"), QStringLiteral("WXYZ-1234"), QString(),
                clock_->nowUtc().addSecs(lifetimeSeconds), interval};
    }

private slots:
    void init() { QVERIFY(startPeers()); }
    void cleanup() { stopPeers(); }

    void startsASignInWithTheProvidersFields_data() { test::addBothProviders(); }
    void startsASignInWithTheProvidersFields()
    {
        QFETCH(Kind, kind);
        makeAuth(kind);
        server_->respond(identity_->deviceCodePath(), identity_->deviceCode());
        const DeviceCode code = test::await(auth_->beginSignIn());
        QCOMPARE(code.deviceCode, QStringLiteral("dev-code-5521"));
        QCOMPARE(code.userCode, QStringLiteral("WXYZ-1234"));
        QCOMPARE(code.interval, 5);
        // The expiry is the fake clock's time plus the provider's lifetime, 900 s for Microsoft
        // and 1800 s for Google; the clock does not move during the request.
        QCOMPARE(code.expiresAt, clock_->nowUtc().addSecs(kind == Kind::microsoft ? 900 : 1800));
        const QByteArray body = server_->requestsTo(identity_->deviceCodePath()).value(0).body;
        // The request is a form body. Spaces in the scope are written as %20, and Google's URL
        // scope also has its colon and slashes percent-encoded.
        QCOMPARE(body, kind == Kind::microsoft
                           ? QByteArray("client_id=client-od&scope=Files.ReadWrite.AppFolder%20User.Read%20offline_access")
                           : QByteArray("client_id=client-gd&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.file%20email"));
    }

    void showsOnlyAVerificationPageOnTheProvidersHost_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QString>("shown");
        // An address is shown only when it is https on the provider's own host with no user info;
        // any other address is replaced by a fixed page of that provider. The refused rows cover a
        // host that only starts with the provider's domain, plain http, a host ending in
        // google.com with no dot before it, and a user-info prefix.
        QTest::newRow("OneDrive, own host") << Kind::microsoft << QByteArray("https://login.microsoft.com/device")
                                            << "https://login.microsoft.com/device";
        QTest::newRow("OneDrive, other host") << Kind::microsoft << QByteArray("https://microsoft.com.evil.example/x")
                                              << "https://www.microsoft.com/link";
        QTest::newRow("OneDrive, plain http") << Kind::microsoft << QByteArray("http://www.microsoft.com/link")
                                              << "https://www.microsoft.com/link";
        QTest::newRow("Google, own host") << Kind::google << QByteArray("https://www.google.com/device")
                                          << "https://www.google.com/device";
        QTest::newRow("Google, other host") << Kind::google << QByteArray("https://evilgoogle.com/device")
                                            << "https://www.google.com/device";
        QTest::newRow("Google, user info") << Kind::google << QByteArray("https://a@www.google.com/device")
                                           << "https://www.google.com/device";
    }
    void showsOnlyAVerificationPageOnTheProvidersHost()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, given);
        QFETCH(QString, shown);
        makeAuth(kind);
        // Microsoft names the field verification_uri and Google verification_url, so each provider
        // is fed its own spelling.
        const QByteArray field = kind == Kind::microsoft ? "verification_uri" : "verification_url";
        server_->respond(identity_->deviceCodePath(),
                         FakeResponse::json(R"({"device_code":"d","user_code":"u","interval":0,")" + field + R"(":")"
                                            + given + R"(","expires_in":600.7})"));
        const DeviceCode code = test::await(auth_->beginSignIn());
        QCOMPARE(code.verificationUri, shown);
        // An expires_in of 600.7 must give an expiry exactly 600 s ahead; the fraction is dropped.
        QCOMPARE(code.expiresAt, clock_->nowUtc().addSecs(600));
    }

    void refusesToStartWithTheProvidersReason_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        // An error with only a code gives a generic text with the code in brackets; a description
        // replaces that text, and an answer that is not JSON falls back to the HTTP status.
        QTest::newRow("OneDrive, code only") << Kind::microsoft << FakeIdentity::error("invalid_client")
                                             << "Could not start sign-in. (invalid_client)";
        QTest::newRow("Google, description") << Kind::google
                                             << FakeIdentity::error("invalid_client", "The OAuth client was not found.")
                                             << "The OAuth client was not found.";
        QTest::newRow("OneDrive, 502 text") << Kind::microsoft << FakeResponse::text("Bad gateway", 502) << "HTTP 502";
        QTest::newRow("Google, 502 text") << Kind::google << FakeResponse::text("Bad gateway", 502) << "HTTP 502";
    }
    void refusesToStartWithTheProvidersReason()
    {
        QFETCH(Kind, kind);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        makeAuth(kind);
        server_->respond(identity_->deviceCodePath(), answer);
        // cloudFailureOf takes a task, so beginSignIn is wrapped in a coroutine lambda that drops
        // its DeviceCode.
        QCOMPARE(test::cloudFailureOf([this]() -> QCoro::Task<void> { co_await auth_->beginSignIn(); }()), message);
    }

    // A build without the provider's client id, or without the secret Google asks for
    // with it, says so instead of asking the provider; OneDrive needs no secret.
    void refusesToStartWithoutAClientId_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("withoutId");
        QTest::addColumn<bool>("withoutSecret");
        QTest::addColumn<QString>("message");
        const QString without = QStringLiteral("This copy of PELD was built without a %1 %2, so it cannot sign in to %1.");
        QTest::newRow("OneDrive without its id")
            << Kind::microsoft << true << false << without.arg(QStringLiteral("OneDrive"), QStringLiteral("client id"));
        QTest::newRow("Google Drive without its id")
            << Kind::google << true << false << without.arg(QStringLiteral("Google Drive"), QStringLiteral("client id"));
        QTest::newRow("Google Drive without its secret")
            << Kind::google << false << true << without.arg(QStringLiteral("Google Drive"), QStringLiteral("client secret"));
        QTest::newRow("OneDrive, which has no secret") << Kind::microsoft << false << true << QString();
    }
    void refusesToStartWithoutAClientId()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, withoutId);
        QFETCH(bool, withoutSecret);
        QFETCH(QString, message);
        // The auth is built by hand rather than through makeAuth, so the client id or the secret
        // can be cleared before DeviceCodeAuth sees the provider.
        identity_ = std::make_unique<FakeIdentity>(kind, *server_);
        CloudProvider provider = identity_->provider();
        if (withoutId)
            provider.clientId.clear();
        if (withoutSecret)
            provider.clientSecret.clear();
        DeviceCodeAuth auth(provider, *secrets_, *clock_, *delay_);
        // cannotSignIn names the missing value without any request; with nothing missing it is
        // empty and the row ends here.
        QCOMPARE(auth.cannotSignIn().value_or(QString()), message);
        if (message.isEmpty())
            return;
        QCOMPARE(test::cloudFailureOf([&auth]() -> QCoro::Task<void> { co_await auth.beginSignIn(); }()), message);
        // No request reached the server, so the refusal comes before any network call.
        QVERIFY(server_->requests().isEmpty());
    }

    void pollsUntilApprovedAndKeepsTheSignIn_data() { test::addBothProviders(); }
    void pollsUntilApprovedAndKeepsTheSignIn()
    {
        QFETCH(Kind, kind);
        makeAuth(kind);
        // Two answers of the not-yet kind and one more pending answer come before the token.
        // Google's token carries the drive.file scope, without which a Google sign-in is refused.
        server_->respondInTurn(identity_->tokenPath(),
                               {FakeIdentity::error("authorization_pending"), FakeIdentity::error("slow_down"),
                                FakeIdentity::error("authorization_pending"),
                                FakeIdentity::token("access-1", "refresh-1", 3600,
                                                    "\"scope\":\"https:/" "/www.googleapis.com/auth/drive.file email\"")});
        server_->respond(identity_->profilePath(),
                         FakeResponse::json(R"({"displayName":"Sam Lee","name":"Sam Lee","userPrincipalName":"sam@example.com","email":"sam@example.com"})"));
        test::await(auth_->completeSignIn(codeFor(), {}));
        // A wait comes before each of the four polls: 5 s before the first and 5 s before the
        // second, which answers slow_down. After that the interval is 10 s for every later poll,
        // so slow_down adds 5 s and the added time stays.
        QCOMPARE(delay_->seconds, (QList<int>{5, 5, 10, 10}));
        QCOMPARE(secrets_->values.value(refreshKey()), QStringLiteral("refresh-1"));
        // The stored label comes from the profile's address fields, not its display names.
        QCOMPARE(secrets_->values.value(accountKey()), QStringLiteral("sam@example.com"));
        QVERIFY(test::await(auth_->isSignedIn()));
        QCOMPARE(test::await(auth_->accountName()), std::optional<QString>(QStringLiteral("sam@example.com")));
        QCOMPARE(test::await(auth_->accessToken()), QStringLiteral("access-1"));
        const QByteArray poll = server_->requestsTo(identity_->tokenPath()).value(0).body;
        // The first poll's body is compared whole, field order included; only Google's carries the
        // client secret.
        QCOMPARE(poll, kind == Kind::microsoft
                           ? QByteArray("grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&client_id=client-od"
                                        "&device_code=dev-code-5521")
                           : QByteArray("client_id=client-gd&client_secret=secret-gd-7731&device_code=dev-code-5521"
                                        "&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code"));
        // The profile is fetched with the newly granted access token as a bearer token.
        QCOMPARE(server_->requestsTo(identity_->profilePath()).value(0).header("authorization"),
                 QByteArray("Bearer access-1"));
    }

    void anAccountWithoutALabelStillSignsIn_data() { test::addBothProviders(); }
    void anAccountWithoutALabelStillSignsIn()
    {
        QFETCH(Kind, kind);
        makeAuth(kind);
        server_->respond(identity_->tokenPath(), FakeIdentity::token("access-1", "refresh-1"));
        // A profile with none of the label fields still completes the sign-in; only the account
        // key stays unset.
        server_->respond(identity_->profilePath(), FakeResponse::json(R"({"id":"42"})"));
        test::await(auth_->completeSignIn(codeFor(), {}));
        QVERIFY(test::await(auth_->isSignedIn()));
        QVERIFY(!secrets_->values.contains(accountKey()));
    }

    void endsPollingOnTheProvidersAnswer_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        // Each provider's own refusal code reads as declined, while Microsoft's access_denied gets
        // the generic text with its code. A description is cut at its first line end: for
        // Microsoft the whole CR LF goes, for Google only the LF goes and the CR stays.
        QTest::newRow("OneDrive declined") << Kind::microsoft << FakeIdentity::error("authorization_declined")
                                           << "Sign-in was declined.";
        QTest::newRow("Google declined") << Kind::google << FakeIdentity::error("access_denied") << "Sign-in was declined.";
        QTest::newRow("OneDrive access_denied is not its code")
            << Kind::microsoft << FakeIdentity::error("access_denied") << "Sign-in failed. (access_denied)";
        QTest::newRow("OneDrive expired") << Kind::microsoft << FakeIdentity::error("expired_token")
                                          << "The code expired. Start the sign-in again.";
        QTest::newRow("Google expired") << Kind::google << FakeIdentity::error("expired_token")
                                        << "The code expired. Start the sign-in again.";
        QTest::newRow("OneDrive 502") << Kind::microsoft << FakeResponse::text("upstream down", 502) << "HTTP 502";
        QTest::newRow("Google 502") << Kind::google << FakeResponse::text("upstream down", 502) << "HTTP 502";
        QTest::newRow("OneDrive stops at CR LF")
            << Kind::microsoft << FakeIdentity::error("invalid_request", "AADSTS1: bad.\r\nTrace: 9") << "AADSTS1: bad.";
        QTest::newRow("Google keeps the CR")
            << Kind::google << FakeIdentity::error("invalid_request", "Bad request.\r\nMore") << "Bad request.\r";
    }
    void endsPollingOnTheProvidersAnswer()
    {
        QFETCH(Kind, kind);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        makeAuth(kind);
        secrets_->values.insert(refreshKey(), QStringLiteral("earlier"));
        // A pending answer comes first, so the ending answer arrives on a later poll and not on
        // the first request.
        server_->respondInTurn(identity_->tokenPath(), {FakeIdentity::error("authorization_pending"), answer});
        QCOMPARE(test::cloudFailureOf(auth_->completeSignIn(codeFor(), {})), message);
        QCOMPARE(secrets_->values.value(refreshKey()), QStringLiteral("earlier")); // the earlier state stays
    }

    void testsExpiryBeforeTheWaitAndCancelAfterIt_data() { test::addBothProviders(); }
    void testsExpiryBeforeTheWaitAndCancelAfterIt()
    {
        QFETCH(Kind, kind);
        makeAuth(kind);
        server_->respond(identity_->tokenPath(), FakeIdentity::error("authorization_pending"));
        // A 12 s code with an interval of -3: the interval is waited as 5 s, and expiry is checked
        // before each wait while each wait moves the clock. Polls therefore run at 5, 10 and 15 s,
        // and the check at 15 s ends the sign-in with three waits and three polls.
        QCOMPARE(test::cloudFailureOf(auth_->completeSignIn(codeFor(12, -3), {})), QStringLiteral("The code expired. Start the sign-in again."));
        QCOMPARE(delay_->seconds, (QList<int>{5, 5, 5}));
        QCOMPARE(server_->requestsTo(identity_->tokenPath()).size(), 3);

        server_->clearRequests();
        delay_->seconds.clear();
        int asked = 0;
        // The cancel check returns true on its second call and is asked after each wait, so the
        // first wait leads to one poll and the second wait ends the sign-in before another poll.
        QCOMPARE(test::cloudFailureOf(auth_->completeSignIn(codeFor(), [&] { return ++asked == 2; })),
                 QStringLiteral("Sign-in cancelled."));
        QCOMPARE(delay_->seconds, (QList<int>{5, 5}));
        QCOMPARE(server_->requestsTo(identity_->tokenPath()).size(), 1);
    }

    void ridesOutNetworkFailuresForThreeMinutes_data()
    {
        QTest::addColumn<Kind>("kind");
        // Seconds into the sign-in at which the network goes down, comes back, goes down...
        QTest::addColumn<QList<int>>("changes");
        QTest::addColumn<bool>("signsIn");
        // In the single-outage rows the server is down from the start until the first wait past
        // 150 s or 190 s; the sign-in survives 150 s but not 190 s. In the two-outage row a
        // pending answer at 155 s starts the count again, so a second 150 s down is still survived
        // though the total is longer than either.
        QTest::newRow("OneDrive, 150 s") << Kind::microsoft << QList<int>{0, 150} << true;
        QTest::newRow("Google, 150 s") << Kind::google << QList<int>{0, 150} << true;
        QTest::newRow("OneDrive, two outages reset by an answer") << Kind::microsoft << QList<int>{0, 150, 155, 305} << true;
        QTest::newRow("OneDrive, 190 s") << Kind::microsoft << QList<int>{0, 190} << false;
        QTest::newRow("Google, 190 s") << Kind::google << QList<int>{0, 190} << false;
    }
    void ridesOutNetworkFailuresForThreeMinutes()
    {
        QFETCH(Kind, kind);
        QFETCH(QList<int>, changes);
        QFETCH(bool, signsIn);
        makeAuth(kind);
        server_->respondInTurn(identity_->tokenPath(),
                               {FakeIdentity::error("authorization_pending"), FakeIdentity::token("access-1", "refresh-1")});
        const QDateTime start = clock_->nowUtc();
        // The network is down while the server does not listen: every poll is refused.
        delay_->afterWait = [&] {
            const qint64 t = start.secsTo(clock_->nowUtc());
            // Counts the changes at or before t - 1 seconds, and an odd count means down. With {0,
            // 150}, only the 0 counts at t = 150, so the server is still down; at t = 155 both
            // count, so it listens again and the next poll is answered.
            const bool down = (std::upper_bound(changes.begin(), changes.end(), int(t) - 1) - changes.begin()) % 2 == 1;
            if (down)
                server_->stopListening();
            else
                QVERIFY(server_->listenAgain());
        };
        // A lifetime of 1800 s keeps the code's expiry out of the way, so only the network limit
        // can end the sign-in.
        const QString outcome = test::cloudFailureOf(auth_->completeSignIn(codeFor(1800), {}));
        delay_->afterWait = {};
        if (signsIn) {
            // cloudFailureOf gives "(no error)" when the task finishes without throwing.
            QCOMPARE(outcome, QStringLiteral("(no error)"));
        } else {
            // A refused connection reads as the company being unreachable, and no refresh token is
            // stored.
            QCOMPARE(outcome, QStringLiteral("Could not reach %1. Check your internet connection.").arg(company()));
            QVERIFY(!secrets_->values.contains(refreshKey()));
        }
    }

    // Only a failure to connect reads as an unreachable provider; the others say what
    // went wrong.
    void saysWhatWentWrongWithASignInRequest_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        for (Kind kind : {Kind::microsoft, Kind::google}) {
            const QString company = kind == Kind::microsoft ? "Microsoft" : "Google";
            // The company name goes into the QString messages, and the same name goes as a char
            // pointer into addRow's printf-style row name.
            const char *name = kind == Kind::microsoft ? "Microsoft" : "Google";
            QTest::addRow("%s, connection refused", name)
                << kind << "refused" << QStringLiteral("Could not reach %1. Check your internet connection.").arg(company);
            QTest::addRow("%s, oversized answer", name)
                << kind << "oversized" << QStringLiteral("%1 sent an answer that is too large.").arg(company);
            QTest::addRow("%s, insecure address", name)
                << kind << "insecure" << QStringLiteral("PELD did not contact %1 over an address that is not secure.").arg(company);
            QTest::addRow("%s, silent", name) << kind << "silent" << QStringLiteral("%1 took too long to respond.").arg(company);
            QTest::addRow("%s, redirect elsewhere", name) << kind << "redirect" << QStringLiteral("HTTP 302");
        }
    }
    void saysWhatWentWrongWithASignInRequest()
    {
        using namespace std::chrono_literals;
        QFETCH(Kind, kind);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        identity_ = std::make_unique<FakeIdentity>(kind, *server_);
        CloudProvider provider = identity_->provider();
        const QByteArray path = identity_->deviceCodePath();
        // Each fault is set up differently. refused stops the listener, oversized pads a JSON
        // answer past maxAnswerBytes, insecure points the provider at an http address, silent
        // never answers, and redirect sends a 302 to this server's port under the name localhost.
        if (fault == QLatin1String("refused")) {
            server_->stopListening();
        } else if (fault == QLatin1String("oversized")) {
            server_->respond(path, FakeResponse::json("{\"pad\":\"" + QByteArray(DeviceCodeAuth::maxAnswerBytes, 'x') + "\"}"));
        } else if (fault == QLatin1String("insecure")) {
            provider.deviceAuthorizationUrl = QUrl(QStringLiteral("http://login.example.com/devicecode"));
        } else if (fault == QLatin1String("silent")) {
            server_->respond(path, FakeResponse::json("{}").as(FakeResponse::Behaviour::neverAnswer));
        } else {
            QUrl elsewhere = server_->url(QStringLiteral("/elsewhere"));
            elsewhere.setHost(QStringLiteral("localhost"));
            server_->respond(path, FakeResponse::empty(302).withHeader("Location", elsewhere.toEncoded()));
        }
        // Short timeouts let the silent row fail quickly instead of holding up the run.
        DeviceCodeAuth auth(provider, *secrets_, *clock_, *delay_, HttpTimeouts{10s, 300ms});
        QCOMPARE(test::cloudFailureOf([&auth]() -> QCoro::Task<void> { co_await auth.beginSignIn(); }()), message);
        // Nothing ever reached /elsewhere, so a redirect is reported as its status and not
        // followed.
        QCOMPARE(server_->requestsTo("/elsewhere").size(), 0);
    }

    // An approval without a refresh token would last only as long as its access token.
    void aSignInWithoutLastingAccessKeepsNothing_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("earlier"); // the refresh token stored before, if any
        QTest::newRow("OneDrive") << Kind::microsoft << QString();
        QTest::newRow("Google Drive") << Kind::google << QString();
        QTest::newRow("OneDrive, signed in before") << Kind::microsoft << QStringLiteral("refresh-0");
    }
    void aSignInWithoutLastingAccessKeepsNothing()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, earlier);
        makeAuth(kind);
        // With an earlier refresh token, the failed sign-in must leave that earlier sign-in
        // working.
        if (!earlier.isEmpty())
            secrets_->values.insert(refreshKey(), earlier);
        // The token answer has an access token but no refresh token, and the sign-in is refused
        // before the profile is fetched.
        server_->respondInTurn(identity_->tokenPath(),
                               {FakeIdentity::token("access-1"), FakeIdentity::error("invalid_grant")});
        server_->respond(identity_->profilePath(), FakeResponse::json(R"({"userPrincipalName":"sam@example.com","email":"sam@example.com"})"));
        QCOMPARE(test::cloudFailureOf(auth_->completeSignIn(codeFor(), {})),
                 QStringLiteral("%1 did not grant PELD lasting access. Try signing in again.").arg(drive()));
        QCOMPARE(test::await(auth_->isSignedIn()), !earlier.isEmpty());
        QCOMPARE(secrets_->values.value(refreshKey()), earlier);
        QVERIFY(!secrets_->values.contains(accountKey()));
        QCOMPARE(server_->requestsTo(identity_->profilePath()).size(), 0);
        // The access token of that answer is not kept either.
        if (earlier.isEmpty())
            QCOMPARE(test::cloudFailureOf(auth_->accessToken()), QStringLiteral("Not signed in to %1.").arg(drive()));
    }

    // A token past any a provider gives is kept nowhere: the secret store's file stays one
    // the next start reads, and the sign-in held before holds on.
    void aSignInTooLargeToKeepIsRefused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("renewal");
        QTest::addColumn<QByteArray>("access");
        QTest::addColumn<QByteArray>("refresh");
        // 700000 bytes is far past any token a provider gives. The rows cover both a sign-in and a
        // renewal, with the huge value as either the access token or the refresh token.
        const QByteArray huge(700000, 'T');
        for (const Kind kind : {Kind::microsoft, Kind::google}) {
            const char *drive = kind == Kind::microsoft ? "OneDrive" : "Google Drive";
            QTest::addRow("%s, sign-in, refresh token", drive) << kind << false << QByteArray("access-1") << huge;
            QTest::addRow("%s, sign-in, access token", drive) << kind << false << huge << QByteArray("refresh-1");
            QTest::addRow("%s, renewal, access token", drive) << kind << true << huge << QByteArray();
            QTest::addRow("%s, renewal, refresh token", drive) << kind << true << QByteArray("access-1") << huge;
        }
    }
    void aSignInTooLargeToKeepIsRefused()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, renewal);
        QFETCH(QByteArray, access);
        QFETCH(QByteArray, refresh);
        makeAuth(kind);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("secrets.json"));
        // A real file store on a temporary file lets the test reopen the file afterwards, as a
        // later start would.
        FileSecretStore secrets(path);
        if (renewal)
            test::await(secrets.write(refreshKey(), QStringLiteral("refresh-0")));
        DeviceCodeAuth auth(identity_->provider(), secrets, *clock_, *delay_);
        server_->respond(identity_->tokenPath(), FakeIdentity::token(access, refresh));
        server_->respond(identity_->profilePath(), FakeResponse::json(R"({"userPrincipalName":"sam@example.com","email":"sam@example.com"})"));
        const QString failure = renewal ? test::cloudFailureOf(auth.accessToken())
                                        : test::cloudFailureOf(auth.completeSignIn(codeFor(), {}));
        QCOMPARE(failure, QStringLiteral("%1 sent a sign-in too large for PELD to keep, so it was not kept. Try signing "
                                         "in again.")
                              .arg(drive()));
        // The file stays small, which shows the huge token was never written, and a fresh store
        // reads it without trouble.
        QVERIFY(QFileInfo(path).size() < 4096);
        FileSecretStore next(path);
        QCOMPARE(test::await(next.read(refreshKey())),
                 renewal ? std::optional<QString>(QStringLiteral("refresh-0")) : std::optional<QString>());
        QCOMPARE(test::await(next.read(accountKey())), std::optional<QString>());
        QCOMPARE(server_->requestsTo(identity_->profilePath()).size(), 0);
        // No request carries the huge token afterwards either.
        QCOMPARE(test::cloudFailureOf(auth.accessToken()),
                 renewal ? failure : QStringLiteral("Not signed in to %1.").arg(drive()));
        // After a refused renewal the earlier refresh token remains, so the account still counts
        // as signed in; a refused sign-in had no earlier token to keep.
        QCOMPARE(test::await(auth.isSignedIn()), renewal);
    }

    // An account label past any a provider gives is left out; the sign-in stands.
    void anAccountLabelTooLongIsLeftOut_data() { test::addBothProviders(); }
    void anAccountLabelTooLongIsLeftOut()
    {
        QFETCH(Kind, kind);
        makeAuth(kind);
        server_->respond(identity_->tokenPath(), FakeIdentity::token("access-1", "refresh-1"));
        // One character past maxAccountChars is enough to drop the label while the tokens are
        // still kept.
        const QByteArray label(DeviceCodeAuth::maxAccountChars + 1, 'n');
        server_->respond(identity_->profilePath(),
                         FakeResponse::json(R"({"userPrincipalName":")" + label + R"(","email":")" + label + R"("})"));
        test::await(auth_->completeSignIn(codeFor(), {}));
        QVERIFY(test::await(auth_->isSignedIn()));
        QVERIFY(!secrets_->values.contains(accountKey()));
    }

    void googleNeedsTheDrivePermission_data()
    {
        QTest::addColumn<QByteArray>("scope");
        QTest::addColumn<bool>("signsIn");
        // Google's scope list is space separated and its order does not matter; an answer with no
        // scope field at all is accepted.
        QTest::newRow("granted") << QByteArray("\"scope\":\"email https:/" "/www.googleapis.com/auth/drive.file\"") << true;
        QTest::newRow("not ticked") << QByteArray(R"("scope":"email openid")") << false;
        QTest::newRow("no scope") << QByteArray() << true;
    }
    void googleNeedsTheDrivePermission()
    {
        QFETCH(QByteArray, scope);
        QFETCH(bool, signsIn);
        makeAuth(Kind::google);
        server_->respond(identity_->tokenPath(), FakeIdentity::token("access-1", "refresh-1", 3600, scope));
        const QString outcome = test::cloudFailureOf(auth_->completeSignIn(codeFor(), {}));
        QCOMPARE(test::await(auth_->isSignedIn()), signsIn);
        if (!signsIn) {
            QVERIFY(outcome.startsWith(QStringLiteral("Google signed you in, but the Google Drive permission was not ticked.")));
            QVERIFY(outcome.endsWith(QStringLiteral(" myaccount.google.com/permissions first.")));
        }
    }

    void renewsTheAccessTokenBeforeItExpires_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("expiresIn");
        QTest::addColumn<bool>("renewed");
        // An access token with 100 s left is renewed on the next accessToken call, and one with
        // 130 s left is reused. The fake clock does not move in between, so the renewal margin
        // lies between these two values.
        QTest::newRow("OneDrive, 100 s left") << Kind::microsoft << 100 << true;
        QTest::newRow("OneDrive, 130 s left") << Kind::microsoft << 130 << false;
        QTest::newRow("Google, 100 s left") << Kind::google << 100 << true;
        QTest::newRow("Google, 130 s left") << Kind::google << 130 << false;
    }
    void renewsTheAccessTokenBeforeItExpires()
    {
        QFETCH(Kind, kind);
        QFETCH(int, expiresIn);
        QFETCH(bool, renewed);
        makeAuth(kind);
        secrets_->values.insert(refreshKey(), QStringLiteral("refresh-1"));
        server_->respondInTurn(identity_->tokenPath(),
                               {FakeIdentity::token("access-1", {}, expiresIn), FakeIdentity::token("access-2", {}, -1)});
        QCOMPARE(test::await(auth_->accessToken()), QStringLiteral("access-1"));
        QCOMPARE(test::await(auth_->accessToken()), renewed ? QStringLiteral("access-2") : QStringLiteral("access-1"));
        // An answer without a refresh token keeps the stored one; one without a lifetime lasts an hour.
        QCOMPARE(secrets_->values.value(refreshKey()), QStringLiteral("refresh-1"));
        if (renewed) {
            // Moving 3479 s leaves 121 s of access-2's hour, which is still more than the margin,
            // so the token is reused and the token path still has only two requests.
            clock_->advanceMs((3600 - 121) * 1000);
            QCOMPARE(test::await(auth_->accessToken()), QStringLiteral("access-2"));
            QCOMPARE(server_->requestsTo(identity_->tokenPath()).size(), 2);
        }
        const QByteArray refresh = server_->requestsTo(identity_->tokenPath()).value(0).body;
        // A refresh sends the stored refresh token; Microsoft repeats its scope and Google adds
        // its client secret.
        QCOMPARE(refresh, kind == Kind::microsoft
                              ? QByteArray("grant_type=refresh_token&client_id=client-od&refresh_token=refresh-1"
                                           "&scope=Files.ReadWrite.AppFolder%20User.Read%20offline_access")
                              : QByteArray("client_id=client-gd&client_secret=secret-gd-7731&refresh_token=refresh-1"
                                           "&grant_type=refresh_token"));
    }

    void aRefusedRenewalSignsOut_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("needsSignIn");
        // Microsoft's invalid_grant and interaction_required both end the sign-in and ask for a
        // new one. Google treats only invalid_grant that way, so its interaction_required gives a
        // generic error and keeps the stored tokens.
        QTest::newRow("OneDrive invalid_grant") << Kind::microsoft << QByteArray("invalid_grant")
                                                << "Your OneDrive sign-in has expired. Please sign in again." << true;
        QTest::newRow("OneDrive interaction_required") << Kind::microsoft << QByteArray("interaction_required")
                                                       << "Your OneDrive sign-in has expired. Please sign in again." << true;
        QTest::newRow("Google invalid_grant") << Kind::google << QByteArray("invalid_grant")
                                              << "Your Google Drive sign-in has expired. Please sign in again." << true;
        QTest::newRow("Google interaction_required is not its code")
            << Kind::google << QByteArray("interaction_required") << "Could not refresh the sign-in. (interaction_required)"
            << false;
    }
    void aRefusedRenewalSignsOut()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, code);
        QFETCH(QString, message);
        QFETCH(bool, needsSignIn);
        makeAuth(kind);
        secrets_->values.insert(refreshKey(), QStringLiteral("refresh-1"));
        secrets_->values.insert(accountKey(), QStringLiteral("sam@example.com"));
        server_->respond(identity_->tokenPath(), FakeIdentity::error(code));
        try {
            test::await(auth_->accessToken());
            QFAIL("renewal succeeded");
        } catch (const CloudAuthError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.needsSignIn(), needsSignIn);
        }
        // A refusal that needs a new sign-in drops the account label along with the refresh token.
        QCOMPARE(test::await(auth_->isSignedIn()), !needsSignIn);
        QCOMPARE(secrets_->values.contains(accountKey()), !needsSignIn);
    }

    void withoutASignInThereIsNoToken_data() { test::addBothProviders(); }
    void withoutASignInThereIsNoToken()
    {
        QFETCH(Kind, kind);
        makeAuth(kind);
        try {
            test::await(auth_->accessToken());
            QFAIL("a token without a sign-in");
        } catch (const CloudAuthError &e) {
            QCOMPARE(e.message(), QStringLiteral("Not signed in to %1.").arg(drive()));
            QVERIFY(e.needsSignIn());
        }
        // failNext makes the next store call fail, and a failing read counts as not signed in
        // rather than as an error.
        secrets_->failNext = 1;
        QVERIFY(!test::await(auth_->isSignedIn()));
        secrets_->values.insert(refreshKey(), QStringLiteral("r"));
        secrets_->failNext = 1;
        test::await(auth_->signOut()); // a failing store ends the sign-out quietly
        QCOMPARE(secrets_->values.value(refreshKey()), QStringLiteral("r"));
        // With the store working again, the sign-out removes the refresh token.
        test::await(auth_->signOut());
        QVERIFY(!test::await(auth_->isSignedIn()));
    }

    void noSecretReachesTheLog_data() { test::addBothProviders(); }
    void noSecretReachesTheLog()
    {
        QFETCH(Kind, kind);
        makeAuth(kind);
        // Created before any request, so every log line of the whole flow is captured, and
        // destroyed before the check so capture has stopped.
        auto log = std::make_unique<test::CapturedLog>();
        server_->respond(identity_->deviceCodePath(), identity_->deviceCode());
        // A 1 s lifetime is inside the renewal margin, so the later accessToken call renews and
        // gets invalid_grant. Its description repeats the refresh token, so the search also covers
        // text sent by the provider.
        server_->respondInTurn(identity_->tokenPath(),
                               {FakeIdentity::error("authorization_pending"), FakeIdentity::error("slow_down"),
                                FakeIdentity::token("access-secret-1", "refresh-secret-1", 1),
                                FakeIdentity::error("invalid_grant", "refresh-secret-1 is revoked")});
        // A failing profile fetch does not stop the sign-in, as the plain await below shows, so
        // that error path runs as well.
        server_->respond(identity_->profilePath(), FakeResponse::text("nope", 500));
        const DeviceCode code = test::await(auth_->beginSignIn());
        test::await(auth_->completeSignIn(code, {}));
        const QString renewal = test::cloudFailureOf([this]() -> QCoro::Task<void> { co_await auth_->accessToken(); }());
        const QStringList lines = log->lines;
        log.reset();
        QVERIFY(renewal.contains(QStringLiteral("expired")));
        // A non-empty capture shows the flow did log, so the search below is not empty-handed.
        QVERIFY(!lines.isEmpty());
        const QString all = lines.join(QLatin1Char('\n'));
        // The search covers both tokens, the device and user codes, and Google's client secret.
        for (const QString &secret : {QStringLiteral("access-secret-1"), QStringLiteral("refresh-secret-1"),
                                      QStringLiteral("dev-code-5521"), QStringLiteral("WXYZ-1234"),
                                      QStringLiteral("secret-gd-7731")})
            QVERIFY2(!all.contains(secret), qPrintable(secret));
    }
};

QTEST_GUILESS_MAIN(TestDeviceCodeAuth)
#include "tst_device_code_auth.moc"
