#include "sync/erase_service.h"

#include <QDir>

namespace peld {

bool EraseService::isConfirmed(const QString &text)
{
    return text.trimmed().toUpper() == QLatin1String("ERASE");
}

QString EraseService::leftBehindText(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    // A few paths keep the sentence readable; the rest are counted.
    constexpr qsizetype named = 3;
    QStringList shown;
    for (qsizetype i = 0; i < paths.size() && i < named; ++i)
        shown << QDir::toNativeSeparators(paths.at(i));
    QString list = shown.join(QStringLiteral(", "));
    if (paths.size() > named)
        list += QStringLiteral(" and %1 more").arg(paths.size() - named);
    if (paths.size() == 1)
        return QStringLiteral("PELD could not delete 1 file: %1").arg(list);
    return QStringLiteral("PELD could not delete %1 files: %2").arg(QString::number(paths.size()), list);
}

} // namespace peld
