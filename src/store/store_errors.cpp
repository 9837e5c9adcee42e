#include "store/store_errors.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace peld {

std::optional<QString> engineWriteFailure(const std::exception &error)
{
    const auto *engine = dynamic_cast<const SQLite::Exception *>(&error);
    if (!engine)
        return std::nullopt;
    switch (engine->getExtendedErrorCode()) {
    case SQLITE_FULL:
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
        return QString::fromUtf8(engine->getErrorStr());
    default:
        return std::nullopt;
    }
}

} // namespace peld
