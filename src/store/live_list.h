#pragma once

#include "store/query.h"
#include "store/session.h"
#include "store/table.h"
#include "store/watch.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace peld {

// The worker's side of a live list: the rows it delivered last, with their rowids. After
// a write of a few rows it asks the engine only which rows the query selects and in what
// order, reads again only the rows the write changed or added, and reports the changes
// from its last result; after anything larger, or whatever it cannot tell row by row, it
// reads the whole list. Used on the database worker only.
template <typename R>
class LiveList {
public:
    // More changed rows than this and the whole list is read again.
    static constexpr std::size_t mostRowsReadAgain = 256;

    LiveList(Table<R> table, Query<R> query) : table_(std::move(table)), query_(std::move(query)) {}

    WatchResult<std::vector<R>> read(Session &session)
    {
        const QString &name = table_.info().sqlName();
        const std::optional<std::vector<qint64>> touched =
            read_ ? session.rowsChangedSince(name, position_) : std::nullopt;
        position_ = session.rowNotesEnd(name);
        WatchResult<std::vector<R>> result;
        result.base = made_;
        result.made = ++made_;
        try {
            if (touched && touched->size() <= mostRowsReadAgain) {
                if (auto changes = readChanged(session, *touched)) {
                    result.value = rows_;
                    result.changes = std::move(changes);
                    return result;
                }
            }
            rows_ = session.select(table_, query_, rowids_);
            read_ = true;
        } catch (...) {
            // What is held may be half brought up to date: the next run reads whole.
            read_ = false;
            throw;
        }
        result.value = rows_;
        return result;
    }

private:
    // Brings the rows up to date reading only the `touched` ones; gives the changes, or
    // null when they cannot be told as row changes (the rows must then be read whole).
    std::shared_ptr<const RowChanges> readChanged(Session &session, const std::vector<qint64> &touched)
    {
        const QSet<qint64> again(touched.begin(), touched.end());
        const std::vector<qint64> keys = session.selectRowids(query_);
        QHash<qint64, int> held;
        held.reserve(qsizetype(rowids_.size()));
        for (std::size_t i = 0; i < rowids_.size(); ++i)
            held.insert(rowids_[i], int(i));

        // Per new row: the old row it keeps as it is, the old row it replaces, or neither.
        std::vector<int> kept(keys.size(), -1);
        std::vector<int> replaced(keys.size(), -1);
        std::vector<qint64> toRead;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // A rowid names one row while it lives (only VACUUM renumbers them, which the
            // live database never runs); one reused after a delete was noted changed.
            const auto it = held.constFind(keys[k]);
            const bool same = it != held.cend();
            if (same && !again.contains(keys[k])) {
                kept[k] = *it;
                continue;
            }
            if (same)
                replaced[k] = *it;
            toRead.push_back(keys[k]);
        }
        QHash<qint64, R> fresh;
        session.selectRows<R>(table_, toRead, [&fresh](qint64 rowid, R &&record) { fresh.insert(rowid, std::move(record)); });

        std::vector<R> next;
        next.reserve(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // The old list is read whole again if this comes to nothing.
            if (kept[k] >= 0) {
                next.push_back(std::move(rows_[std::size_t(kept[k])]));
                continue;
            }
            const auto it = fresh.find(keys[k]);
            if (it == fresh.end())
                return nullptr;
            next.push_back(std::move(*it));
        }

        auto changes = std::make_shared<RowChanges>();
        // A replaced row stays where it is when the rows kept around it keep their order;
        // otherwise it goes out and comes in at its new place.
        if (!describe(kept, replaced, next, *changes)) {
            std::fill(replaced.begin(), replaced.end(), -1);
            *changes = {};
            if (!describe(kept, replaced, next, *changes))
                return nullptr;
        }
        rows_ = std::move(next);
        rowids_ = keys;
        return changes;
    }

    // The row changes from rows_ to `next`, when the old rows that stay keep their order.
    bool describe(const std::vector<int> &kept, const std::vector<int> &replaced, const std::vector<R> &next,
                  RowChanges &changes) const
    {
        std::vector<bool> stays(rows_.size(), false);
        int last = -1;
        for (std::size_t k = 0; k < next.size(); ++k) {
            const int old = kept[k] >= 0 ? kept[k] : replaced[k];
            if (old < 0) {
                changes.inserted.push_back(int(k));
                continue;
            }
            if (old <= last)
                return false;
            last = old;
            stays[std::size_t(old)] = true;
            if (replaced[k] >= 0 && !(rows_[std::size_t(old)] == next[k]))
                changes.changed.push_back(int(k));
        }
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (!stays[i])
                changes.removed.push_back(int(i));
        return true;
    }

    Table<R> table_;
    Query<R> query_;
    std::vector<R> rows_;
    std::vector<qint64> rowids_;
    bool read_ = false;
    quint64 position_ = 0;
    quint64 made_ = 0;
};

} // namespace peld
