#pragma once

#include <QString>

#include <optional>

namespace peld {

// The trimmed text, or nothing when it is blank: optional fields store absent, not "".
std::optional<QString> emptyToNull(const QString &text);

// Whether an engine type has a capacity to enter: exactly "Petrol", "Diesel" or "Hybrid".
bool hasEngineCapacity(const std::optional<QString> &engineType);

} // namespace peld
