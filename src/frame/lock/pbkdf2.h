#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace peld {

// PBKDF2 with HMAC-SHA-256 giving a 32-byte key, derived by OpenSSL's libcrypto on a
// worker thread so the interface keeps drawing while it works.
class Pbkdf2 {
public:
    static constexpr int defaultIterations = 150'000;
    static constexpr int keyLength = 32;

    explicit Pbkdf2(int iterations = defaultIterations) : iterations_(iterations) {}

    int iterations() const { return iterations_; }

    // The key of the UTF-8 bytes of `text` with `salt`; those bytes are wiped once it is made.
    QFuture<QByteArray> derive(const QString &text, const QByteArray &salt) const;
    QFuture<QByteArray> deriveBytes(const QByteArray &password, const QByteArray &salt, int length = keyLength) const;

    // The same derivation on the calling thread (an empty result only when libcrypto fails).
    static QByteArray deriveNow(const QByteArray &password, const QByteArray &salt, int iterations,
                                int length = keyLength);

private:
    int iterations_;
};

// Equal lengths and equal bytes, looking at every byte whatever the earlier ones were.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace peld
