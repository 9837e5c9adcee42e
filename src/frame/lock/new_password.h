#pragma once

#include <QString>

namespace peld {

// A password the owner chooses, typed twice: long enough, and the same both times.
namespace NewPassword {

inline constexpr int minimumLength = 8;

// What stops a choice, the length first: a short password is refused whatever its
// confirmation says.
enum class Problem { none, tooShort, mismatch };

Problem check(const QString &password, const QString &confirmation);

// The sentence the owner is told; empty for none.
QString sentence(Problem problem);

} // namespace NewPassword

} // namespace peld
