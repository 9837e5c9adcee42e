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
    if (failNext <= 0)
        return false;
    --failNext;
    return true;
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
    if (takeFailure())
        return failure<void>();
    values.insert(key, value);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemorySecretStore::remove(const QString &key)
{
    if (takeFailure())
        return failure<void>();
    values.remove(key);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemorySecretStore::clearAll()
{
    if (takeFailure())
        return failure<void>();
    for (const QString &key : knownKeys())
        values.remove(key);
    return QtFuture::makeReadyFuture();
}

} // namespace peld::test
