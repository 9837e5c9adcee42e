#pragma once

#include <QString>

#include <functional>

namespace peld {

// The characters of a recovery code: no 0, 1, I, L or O.
inline constexpr char recoveryCodeAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr int recoveryCodeLength = 20;

// A new code of twenty characters in five groups of four joined by "-". `nextByte` gives
// one random byte (0 to 255) per call; bytes 248 to 255 are drawn again so every
// character is equally likely.
QString generateRecoveryCode(const std::function<quint8()> &nextByte);
// The same from the system's secure generator.
QString generateRecoveryCode();

// Upper case, keeping only A to Z and 0 to 9: hyphens, spaces and case do not matter.
QString normaliseRecoveryCode(const QString &code);

} // namespace peld
