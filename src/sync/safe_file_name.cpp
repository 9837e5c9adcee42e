#include "sync/safe_file_name.h"

namespace peld {

bool isSafeFileName(const QString &name, const QStringList &allowedExtensions)
{
    if (name.isEmpty() || name.size() > 200)
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return false;
    if (name.startsWith(u'.'))
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return allowedExtensions.contains(name.mid(dot).toLower());
}

} // namespace peld
