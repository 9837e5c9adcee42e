#include "frame/lock/recovery_code.h"

#include "frame/lock/secret_text.h"

#include <QRandomGenerator>

namespace peld {

QString generateRecoveryCode(const std::function<quint8()> &nextByte)
{
    constexpr int alphabetSize = int(sizeof(recoveryCodeAlphabet)) - 1;
    constexpr int limit = 256 - 256 % alphabetSize; // 248: keep the draw uniform
    QString code;
    code.reserve(recoveryCodeLength + recoveryCodeLength / 4);
    for (int i = 0; i < recoveryCodeLength; ++i) {
        int byte;
        do
            byte = nextByte();
        while (byte >= limit);
        if (i > 0 && i % 4 == 0)
            code.append(QLatin1Char('-'));
        code.append(QLatin1Char(recoveryCodeAlphabet[byte % alphabetSize]));
    }
    return code;
}

QString generateRecoveryCode()
{
    return generateRecoveryCode([] { return quint8(QRandomGenerator::system()->bounded(256)); });
}

QString normaliseRecoveryCode(const QString &code)
{
    QString upper = code.toUpper();
    upper.detach(); // Qt hands back `code` itself when nothing changes: only this copy goes
    const WipedOnExit wipedUpper(upper);
    QString out;
    out.reserve(upper.size()); // grown in place: no shorter copy is left behind
    for (QChar c : std::as_const(upper)) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out.append(c);
    }
    return out;
}

} // namespace peld
