#pragma once

// Damage a disk or a faulty program can leave that SQLite's own page check passes: two
// entries of an index swapped on its page. Every entry is whole and names its row, the
// page is well formed, but the entries are no longer in order, so a lookup by the key of
// one of them misses it.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QString>

#include <optional>

namespace peld::test {

// Swaps the entries `first` and `second` (counted from 0) of `index` in the SQLite file at
// `file`, whose index must fit on one leaf page (its root). Gives why not when it cannot.
inline std::optional<QString> swapIndexEntries(const QString &file, const QString &index, int first, int second)
{
    int page = 0;
    int pageSize = 0;
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement root(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND name = ?");
        root.bind(1, index.toStdString());
        if (!root.executeStep())
            return QStringLiteral("no index %1").arg(index);
        page = root.getColumn(0).getInt();
        pageSize = db.execAndGet("PRAGMA page_size").getInt();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return f.errorString();
    const qint64 start = qint64(page - 1) * pageSize;
    // A page's header follows the file's own on the first page.
    const qint64 header = start + (page == 1 ? 100 : 0);
    f.seek(header);
    const QByteArray head = f.read(8);
    if (head.size() != 8 || head.at(0) != 0x0a)
        return QStringLiteral("the index of %1 is not on one leaf page").arg(index);
    const int cells = (quint8(head.at(3)) << 8) | quint8(head.at(4));
    if (first >= cells || second >= cells)
        return QStringLiteral("the index holds %1 entries").arg(cells);
    // The cell pointer array, in the order of the keys, follows the leaf page's header.
    const qint64 pointers = header + 8;
    f.seek(pointers + 2 * first);
    const QByteArray a = f.read(2);
    f.seek(pointers + 2 * second);
    const QByteArray b = f.read(2);
    f.seek(pointers + 2 * first);
    f.write(b);
    f.seek(pointers + 2 * second);
    f.write(a);
    return std::nullopt;
}

} // namespace peld::test
