#include "records/make_filter.h"

namespace peld {

QStringList filterMakes(const QStringList &makes, const QString &search)
{
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return makes;
    QStringList starting;
    QStringList containing;
    for (const QString &make : makes) {
        const QString lower = make.toLower();
        if (lower.startsWith(q))
            starting.append(make);
        else if (lower.contains(q))
            containing.append(make);
    }
    return starting + containing;
}

} // namespace peld
