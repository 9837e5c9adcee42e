#include "support/memory_secret_store.h"

#include "core/errors.h"

namespace peld::test {

namespace {

template <typename T>
QFuture<T> failure()
{
    return QtFuture::makeExceptionalFuture<T>(
        std::make_exception_ptr(UserError(QStringLiteral("The secret store failed."))));
}

} // namespace

bool MemorySecretStore::takeFailure()
{
    if (stopped_)
        return true;
    if (failNext <= 0)
        return false;
    --failNext;
    return true;
}

bool MemorySecretStore::takeChange()
{
    if (takeFailure())
        return true;
    if (changesBeforeStop < 0)
        return false;
    if (changesBeforeStop == 0) {
        stopped_ = true;
        return true;
    }
    --changesBeforeStop;
    return false;
}

QFuture<std::optional<QString>> MemorySecretStore::read(const QString &key)
{
    if (takeFailure())
        return failure<std::optional<QString>>();
    const auto it = values.constFind(key);
    return QtFuture::makeReadyFuture(it == values.cend() ? std::optional<QString>() : std::optional<QString>(*it));
}

QFuture<void> MemorySecretStore::write(const QString &key, const QString &value)
{
    if (takeChange())
        return failure<void>();
    values.insert(key, value);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemorySecretStore::remove(const QString &key)
{
    if (takeChange())
        return failure<void>();
    values.remove(key);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemorySecretStore::clearAll()
{
    if (takeChange())
        return failure<void>();
    for (const QString &key : knownKeys())
        values.remove(key);
    return QtFuture::makeReadyFuture();
}

} // namespace peld::test
