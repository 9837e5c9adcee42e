#include "platform/keychain_secret_store.h"

#include "core/errors.h"
#include "core/task_future.h"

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
    const OnceAnswer<void> done;
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    runJob(job, [done](QKeychain::Job *j) {
        if (j->error() != QKeychain::NoError && j->error() != QKeychain::EntryNotFound)
            done.fail(std::make_exception_ptr(keychainError(j)));
        else
            done.answer();
    });
    return done.future();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) {}

QFuture<std::optional<QString>> KeychainSecretStore::read(const QString &key)
{
    const OnceAnswer<std::optional<QString>> read;
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    runJob(job, [read](QKeychain::Job *j) {
        if (j->error() == QKeychain::NoError)
            read.answer(std::optional<QString>(static_cast<QKeychain::ReadPasswordJob *>(j)->textData()));
        else if (j->error() == QKeychain::EntryNotFound)
            read.answer(std::optional<QString>());
        else
            read.fail(std::make_exception_ptr(keychainError(j)));
    });
    return read.future();
}

QFuture<void> KeychainSecretStore::write(const QString &key, const QString &value)
{
    const OnceAnswer<void> done;
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    runJob(job, [done](QKeychain::Job *j) {
        if (j->error() != QKeychain::NoError)
            done.fail(std::make_exception_ptr(keychainError(j)));
        else
            done.answer();
    });
    return done.future();
}

QFuture<void> KeychainSecretStore::remove(const QString &key) { return deleteKey(service_, key); }

QFuture<void> KeychainSecretStore::clearAll()
{
    // Delete the known keys one after another; the first failure ends the clear.
    const OnceAnswer<void> cleared;
    auto keys = std::make_shared<QStringList>(knownKeys());
    auto step = std::make_shared<std::function<void()>>();
    const QString service = service_;
    *step = [cleared, keys, step, service]() {
        if (keys->isEmpty()) {
            cleared.answer();
            *step = nullptr; // break the cycle
            return;
        }
        const QString key = keys->takeFirst();
        deleteKey(service, key).then(QtFuture::Launch::Sync, [step]() { (*step)(); })
            .onFailed([cleared, step](const std::exception &) {
                cleared.fail(std::current_exception());
                *step = nullptr;
            });
    };
    (*step)();
    return cleared.future();
}

QFuture<bool> KeychainSecretStore::probe(const QString &service)
{
    const OnceAnswer<bool> answers;
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(QStringLiteral("auth.salt"));
    runJob(job, [answers](QKeychain::Job *j) {
        answers.answer(j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound);
    });
    return answers.future();
}

} // namespace peld
