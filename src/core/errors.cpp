#include "core/errors.h"

namespace peld {

QString errorText(const std::exception &e)
{
    if (const auto *user = dynamic_cast<const UserError *>(&e))
        return user->message();
    return QString::fromUtf8(e.what());
}

} // namespace peld
