#include "platform/keychain_secret_store.h"

#include "core/errors.h"

#include <QPromise>
#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>

namespace peld {

namespace {

SecretStoreError keychainError(const QKeychain::Job *job)
{
    qWarning("The system's secret store failed: %s", qPrintable(job->errorString()));
    // Secret Service names a locked collection only in its message.
    if (job->error() == QKeychain::AccessDenied || job->errorString().contains(QLatin1String("locked"), Qt::CaseInsensitive))
        return SecretStoreError::refused();
    return SecretStoreError::notAnswering();
}

template <typename Job, typename OnDone>
void runJob(Job *job, OnDone onDone)
{
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [onDone](QKeychain::Job *j) { onDone(j); });
    job->start();
}

QFuture<void> deleteKey(const QString &service, const QString &key)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    runJob(job, [promise](QKeychain::Job *j) {
        if (j->error() != QKeychain::NoError && j->error() != QKeychain::EntryNotFound)
            promise->setException(std::make_exception_ptr(keychainError(j)));
        promise->finish();
    });
    return promise->future();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) {}

QFuture<std::optional<QString>> KeychainSecretStore::read(const QString &key)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    runJob(job, [promise](QKeychain::Job *j) {
        if (j->error() == QKeychain::NoError)
            promise->addResult(std::optional<QString>(static_cast<QKeychain::ReadPasswordJob *>(j)->textData()));
        else if (j->error() == QKeychain::EntryNotFound)
            promise->addResult(std::optional<QString>());
        else
            promise->setException(std::make_exception_ptr(keychainError(j)));
        promise->finish();
    });
    return promise->future();
}

QFuture<void> KeychainSecretStore::write(const QString &key, const QString &value)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    runJob(job, [promise](QKeychain::Job *j) {
        if (j->error() != QKeychain::NoError)
            promise->setException(std::make_exception_ptr(keychainError(j)));
        promise->finish();
    });
    return promise->future();
}

QFuture<void> KeychainSecretStore::remove(const QString &key) { return deleteKey(service_, key); }

QFuture<void> KeychainSecretStore::clearAll()
{
    // Delete the known keys one after another; the first failure ends the clear.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto keys = std::make_shared<QStringList>(knownKeys());
    auto step = std::make_shared<std::function<void()>>();
    const QString service = service_;
    *step = [promise, keys, step, service]() {
        if (keys->isEmpty()) {
            promise->finish();
            *step = nullptr; // break the cycle
            return;
        }
        const QString key = keys->takeFirst();
        deleteKey(service, key).then(QtFuture::Launch::Sync, [step]() { (*step)(); })
            .onFailed([promise, step](const std::exception &) {
                promise->setException(std::current_exception());
                promise->finish();
                *step = nullptr;
            });
    };
    (*step)();
    return promise->future();
}

QFuture<bool> KeychainSecretStore::probe(const QString &service)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(QStringLiteral("auth.salt"));
    runJob(job, [promise](QKeychain::Job *j) {
        promise->addResult(j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound);
        promise->finish();
    });
    return promise->future();
}

} // namespace peld
