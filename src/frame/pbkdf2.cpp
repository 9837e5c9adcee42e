#include "frame/pbkdf2.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QtConcurrent/QtConcurrentRun>

namespace peld {

QFuture<QByteArray> Pbkdf2::derive(const QString &text, const QByteArray &salt) const
{
    return deriveBytes(text.toUtf8(), salt);
}

QFuture<QByteArray> Pbkdf2::deriveBytes(const QByteArray &password, const QByteArray &salt, int length) const
{
    const int iterations = iterations_;
    return QtConcurrent::run([password, salt, iterations, length] {
        return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                                  quint64(length));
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
