#include "frame/lock/secret_text.h"

#include <openssl/crypto.h>

namespace peld {

namespace {

// The buffer of `data` as it is, without the copy a write through Qt would make while it
// is shared; null when Qt keeps it in read-only memory.
template <typename Data>
void *sharedBuffer(Data &data)
{
    if (!data.data_ptr().d_ptr() || data.isEmpty())
        return nullptr;
    return const_cast<void *>(static_cast<const void *>(data.constData()));
}

} // namespace

void wipe(QString &text)
{
    if (void *buffer = sharedBuffer(text))
        OPENSSL_cleanse(buffer, size_t(text.size()) * sizeof(QChar));
    text = QString();
}

bool presentThenWiped(std::optional<QString> text)
{
    if (!text)
        return false;
    wipe(*text);
    return true;
}

QString ownCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

void wipe(QByteArray &bytes)
{
    if (void *buffer = sharedBuffer(bytes))
        OPENSSL_cleanse(buffer, size_t(bytes.size()));
    bytes = QByteArray();
}

} // namespace peld
