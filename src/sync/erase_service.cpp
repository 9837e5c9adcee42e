#include "sync/erase_service.h"

namespace peld {

bool EraseService::isConfirmed(const QString &text)
{
    return text.trimmed().toUpper() == QLatin1String("ERASE");
}

} // namespace peld
