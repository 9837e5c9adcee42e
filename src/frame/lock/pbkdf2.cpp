#include "frame/lock/pbkdf2.h"

#include "core/background.h"
#include "frame/lock/secret_text.h"

#include <openssl/evp.h>

namespace peld {

QFuture<QByteArray> Pbkdf2::derive(const QString &text, const QByteArray &salt) const
{
    const int iterations = iterations_;
    // The UTF-8 copy of a password is this call's own: it is wiped once the key is made.
    return runInBackground([utf8 = text.toUtf8(), salt, iterations]() mutable {
        const WipedOnExit wiped(utf8);
        return deriveNow(utf8, salt, iterations, keyLength);
    });
}

QByteArray Pbkdf2::deriveNow(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray key(length, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(key.data()));
    // Only an allocation failure inside libcrypto gets here; an empty key never matches a stored one.
    if (ok != 1)
        return {};
    return key;
}

QFuture<QByteArray> Pbkdf2::deriveBytes(const QByteArray &password, const QByteArray &salt, int length) const
{
    const int iterations = iterations_;
    return runInBackground([password, salt, iterations, length] {
        return deriveNow(password, salt, iterations, length);
    });
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace peld
