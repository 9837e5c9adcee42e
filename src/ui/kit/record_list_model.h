#pragma once

#include "core/errors.h"
#include "store/first_delivery.h"
#include "store/watch.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QPromise>

#include <algorithm>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace peld {

// The part of a live record list that does not depend on the record type: its state
// (loading until the first delivery, failed after a failed run, ready) and the roles.
class RecordListModelBase : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the record's id (text)
        SortRole,                  // what a sort proxy compares
    };
    enum class State { loading, failed, ready };

    State state() const { return state_; }
    // The query's failure while state() is failed.
    const QString &errorText() const { return error_; }

    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // state() or errorText() changed.
    void stateChanged();

protected:
    using QAbstractListModel::QAbstractListModel;
    void setState(State state, const QString &error = {});

private:
    State state_ = State::loading;
    QString error_;
};

// The row of `model` whose record id (IdRole) is `id`, or -1: for views that know only the
// model they show.
int rowWithId(const QAbstractItemModel *model, const QString &id);

// A list model over a live query of records (anything with a text `id` and ==):
//
//     auto *garages = new RecordListModel<Garage>(repository->watchGarages(this),
//                                                 [](const Garage &g) { return g.name; }, this);
//
// Each delivery is applied as row changes (removals, moves, insertions, changed rows),
// matched by id, so views keep their selection and scroll position and a card list only
// remakes the cards whose record changed. The model takes the watch over: it stops with
// the model. A failed run keeps the rows and reports failed until the next delivery.
template <typename R>
class RecordListModel final : public RecordListModelBase {
public:
    using Text = std::function<QString(const R &)>;
    using SortKey = std::function<QVariant(const R &)>;

    RecordListModel(Watch<std::vector<R>> *watch, Text display, QObject *parent = nullptr, SortKey sortKey = {})
        : RecordListModelBase(parent), display_(std::move(display)), sortKey_(std::move(sortKey))
    {
        watch->setParent(this);
        connect(watch, &WatchBase::updated, this, [this, watch] {
            const RowChanges *changes = watch->changes();
            if (!changes || !applyChanges(*changes, watch->value()))
                apply(watch->value());
            setState(State::ready);
        });
        connect(watch, &WatchBase::failed, this, [this](const QString &message) { setState(State::failed, message); });
        if (watch->hasValue()) {
            apply(watch->value());
            setState(State::ready);
        }
    }

    // A list fed by its owner (one made of several live lists): deliver() and fail().
    explicit RecordListModel(Text display, QObject *parent = nullptr, SortKey sortKey = {})
        : RecordListModelBase(parent), display_(std::move(display)), sortKey_(std::move(sortKey))
    {
    }

    void deliver(const std::vector<R> &next)
    {
        apply(next);
        setState(State::ready);
    }
    // The same, taking the new records over rather than copying them.
    void deliver(std::vector<R> &&next)
    {
        apply(std::move(next));
        setState(State::ready);
    }
    void fail(const QString &message) { setState(State::failed, message); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const R &record = rows_[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return display_ ? display_(record) : record.id;
        case IdRole:
            return record.id;
        case SortRole:
            return sortKey_ ? sortKey_(record) : QVariant(display_ ? display_(record) : record.id);
        default:
            return {};
        }
    }

    const std::vector<R> &records() const { return rows_; }
    const R &at(int row) const { return rows_.at(std::size_t(row)); }
    std::optional<int> rowOf(const QString &id) const
    {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].id == id)
                return int(i);
        }
        return std::nullopt;
    }

    // Brings the rows to `next` by `changes`, the delivery's own account of what differs
    // from the rows held (a few rows read again after a write), with no walk over the rest.
    // False, with nothing done, when the account does not fit the rows held.
    bool applyChanges(const RowChanges &changes, const std::vector<R> &next)
    {
        if (rows_.size() + changes.inserted.size() != next.size() + changes.removed.size()
            || (!changes.removed.empty() && std::size_t(changes.removed.back()) >= rows_.size())
            || (!changes.inserted.empty() && std::size_t(changes.inserted.back()) >= next.size()))
            return false;
        for (std::size_t run = changes.removed.size(); run > 0;) {
            // A run of neighbouring rows goes out as one removal, from the bottom.
            std::size_t first = run - 1;
            while (first > 0 && changes.removed[first - 1] == changes.removed[first] - 1)
                --first;
            const int top = changes.removed[first];
            const int bottom = changes.removed[run - 1];
            beginRemoveRows({}, top, bottom);
            rows_.erase(rows_.begin() + top, rows_.begin() + bottom + 1);
            endRemoveRows();
            run = first;
        }
        for (std::size_t run = 0; run < changes.inserted.size();) {
            std::size_t end = run + 1;
            while (end < changes.inserted.size() && changes.inserted[end] == changes.inserted[end - 1] + 1)
                ++end;
            const int top = changes.inserted[run];
            const int bottom = changes.inserted[end - 1];
            beginInsertRows({}, top, bottom);
            rows_.insert(rows_.begin() + top, next.begin() + top, next.begin() + bottom + 1);
            endInsertRows();
            run = end;
        }
        for (const int row : changes.changed)
            update(row, next[std::size_t(row)]);
        return true;
    }

    // Brings the rows to `next` in as few row changes as a forward walk finds (a run of
    // new records is one insertion). Records of a `next` given as an rvalue are moved in.
    template <typename V = std::vector<R>>
    void apply(V &&next)
    {
        if (rows_.empty())
            insertFirst(std::forward<V>(next));
        else if (leadsOrFollows(next))
            changeAtEnd(std::forward<V>(next));
        else
            walk(std::forward<V>(next));
    }

private:
    // Whether the records of a `next` of type V&& may be moved in.
    template <typename V>
    static constexpr bool mayTakeOver = std::is_rvalue_reference_v<V &&> && !std::is_const_v<std::remove_reference_t<V>>;

    // `next`'s record `i` as a source to copy from, or to move from when it may be taken over.
    template <typename V>
    static auto source(std::remove_reference_t<V> &next, std::size_t i)
    {
        if constexpr (mayTakeOver<V>)
            return std::make_move_iterator(next.begin() + std::ptrdiff_t(i));
        else
            return next.begin() + std::ptrdiff_t(i);
    }

    // A first delivery is one insertion, with no ids to match.
    template <typename V>
    void insertFirst(V &&next)
    {
        if (next.empty())
            return;
        beginInsertRows({}, 0, int(next.size()) - 1);
        rows_.assign(source<V>(next, 0), source<V>(next, next.size()));
        endInsertRows();
    }

    // The held rows are the first rows of the new list ("Show all" of a short list), or
    // the new list is their first part.
    bool leadsOrFollows(const std::vector<R> &next) const
    {
        const std::size_t common = std::min(rows_.size(), next.size());
        return std::equal(rows_.begin(), rows_.begin() + std::ptrdiff_t(common), next.begin(),
                          [](const R &held, const R &wanted) { return held.id == wanted.id; });
    }

    // Past the rows both lists share, the rest goes in or out as one run, unwalked.
    template <typename V>
    void changeAtEnd(V &&next)
    {
        const std::size_t common = std::min(rows_.size(), next.size());
        if (rows_.size() > next.size()) {
            beginRemoveRows({}, int(common), int(rows_.size()) - 1);
            rows_.erase(rows_.begin() + std::ptrdiff_t(common), rows_.end());
            endRemoveRows();
        }
        if (next.size() == common) {
            for (std::size_t i = 0; i < common; ++i)
                update(int(i), next[i]);
            return;
        }
        // The new list is taken whole (moved when it may be), then the held rows whose
        // record changed are told.
        std::vector<int> changed;
        for (std::size_t i = 0; i < common; ++i)
            if (!(rows_[i] == next[i]))
                changed.push_back(int(i));
        beginInsertRows({}, int(common), int(next.size()) - 1);
        if constexpr (mayTakeOver<V>)
            rows_ = std::move(next);
        else
            rows_.assign(next.begin(), next.end());
        endInsertRows();
        for (const int row : changed)
            Q_EMIT dataChanged(index(row), index(row));
    }

    // Matches the rows to `next` by id in one forward walk: removals, moves, insertions
    // and changed rows.
    template <typename V>
    void walk(V &&next)
    {
        QSet<QString> nextIds;
        for (const R &record : next)
            nextIds.insert(record.id);
        // Rows whose record is gone, in runs from the bottom.
        for (int i = int(rows_.size()) - 1; i >= 0; --i) {
            if (nextIds.contains(rows_[std::size_t(i)].id))
                continue;
            int first = i;
            while (first > 0 && !nextIds.contains(rows_[std::size_t(first - 1)].id))
                --first;
            beginRemoveRows({}, first, i);
            rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
            endRemoveRows();
            i = first;
        }
        QSet<QString> heldIds;
        for (const R &record : rows_)
            heldIds.insert(record.id);
        for (std::size_t i = 0; i < next.size(); ++i) {
            const R &wanted = next[i];
            if (i < rows_.size() && rows_[i].id == wanted.id) {
                update(int(i), wanted);
                continue;
            }
            std::optional<std::size_t> found;
            if (heldIds.contains(wanted.id)) {
                for (std::size_t k = i + 1; k < rows_.size(); ++k) {
                    if (rows_[k].id == wanted.id) {
                        found = k;
                        break;
                    }
                }
            }
            if (found) {
                beginMoveRows({}, int(*found), int(*found), {}, int(i));
                R moved = std::move(rows_[*found]);
                rows_.erase(rows_.begin() + std::ptrdiff_t(*found));
                rows_.insert(rows_.begin() + std::ptrdiff_t(i), std::move(moved));
                endMoveRows();
                update(int(i), wanted);
                continue;
            }
            // New records next to each other go in as one insertion.
            std::size_t end = i + 1;
            while (end < next.size() && !heldIds.contains(next[end].id))
                ++end;
            beginInsertRows({}, int(i), int(end - 1));
            rows_.insert(rows_.begin() + std::ptrdiff_t(i), source<V>(next, i), source<V>(next, end));
            endInsertRows();
            i = end - 1;
        }
        // Left over only when a delivery repeats an id.
        if (rows_.size() > next.size()) {
            beginRemoveRows({}, int(next.size()), int(rows_.size()) - 1);
            rows_.resize(next.size());
            endRemoveRows();
        }
    }

    void update(int row, const R &wanted)
    {
        R &held = rows_[std::size_t(row)];
        if (held == wanted)
            return;
        held = wanted;
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed);
    }

    Text display_;
    SortKey sortKey_;
    std::vector<R> rows_;
};

} // namespace peld
