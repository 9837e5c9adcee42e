#include "frame/format/form_text.h"

namespace peld {

std::optional<QString> emptyToNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool hasEngineCapacity(const std::optional<QString> &engineType)
{
    return engineType == QStringLiteral("Petrol") || engineType == QStringLiteral("Diesel")
           || engineType == QStringLiteral("Hybrid");
}

} // namespace peld
