#include "sync/safety_copies.h"

#include "core/owner_only.h"
#include "core/whole_file.h"
#include "sync/stored_file_rows.h"
#include "sync/sync_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace peld {

using stored_file_rows::joined;

const QString &SafetyCopies::prefix()
{
    static const QString text = QStringLiteral("before-import-");
    return text;
}

SafetyCopies::Saved SafetyCopies::save(const QString &folder, const QString &base, const QByteArray &text)
{
    try {
        errno = 0;
        if (!makeOwnerOnlyFolder(folder))
            return {std::nullopt, QStringLiteral("the folder %1 could not be created (%2)")
                                      .arg(QDir::toNativeSeparators(folder), systemReason(errno))};
        QString path = joined(folder, base + QStringLiteral(".json"));
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = joined(folder, base + QStringLiteral("-%1.json").arg(n));
        if (const std::optional<QString> failure = writeWholeFile(path, text)) {
            qCWarning(lcSync) << "Could not write the safety copy" << path << *failure;
            return {std::nullopt, *failure};
        }
        const QStringList names = QDir(folder).entryList({prefix() + u'*'}, QDir::Files);
        const QStringList stay = toKeep(names);
        for (const QString &name : names) {
            if (!stay.contains(name) && !QFile::remove(joined(folder, name)))
                qCWarning(lcSync) << "Could not remove the old safety copy" << name;
        }
        return {path, {}};
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "No safety copy before the merge:" << e.what();
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

QStringList SafetyCopies::toKeep(const QStringList &names)
{
    // "before-import-<stamp>.json", and "before-import-<stamp>-<n>.json" for the n-th copy
    // of one minute: newest stamp first, then the highest n.
    struct Copy {
        QString name;
        QString stamp;
        int number;
    };
    QList<Copy> copies;
    const QString suffix = QStringLiteral(".json");
    for (const QString &name : names) {
        if (!name.startsWith(prefix()) || !name.endsWith(suffix))
            continue;
        QString rest = name.mid(prefix().size(), name.size() - prefix().size() - suffix.size());
        int number = 1;
        const qsizetype dash = rest.lastIndexOf(u'-');
        bool isNumber = false;
        const int n = dash > 0 ? rest.mid(dash + 1).toInt(&isNumber) : 0;
        // The stamp itself holds one dash ("yyyyMMdd-HHmm"); a second one brings the number.
        if (isNumber && rest.count(u'-') >= 2) {
            number = n;
            rest.truncate(dash);
        }
        copies.append({name, rest, number});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        if (a.stamp != b.stamp)
            return a.stamp > b.stamp;
        return a.number > b.number;
    });
    QStringList stay;
    for (qsizetype i = 0; i < copies.size() && i < kept; ++i)
        stay.append(copies[i].name);
    return stay;
}

} // namespace peld
