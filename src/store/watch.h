#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace peld {

class AppDatabase;
class Session;

// How a delivered list differs from the one delivered before it, row by row: take the
// `removed` rows out of the old list (its indexes, ascending), put the `inserted` rows of
// the new list in (the new list's indexes, ascending), and the `changed` rows (new indexes)
// hold new values where they stand.
struct RowChanges {
    std::vector<int> removed;
    std::vector<int> inserted;
    std::vector<int> changed;
};

// One run's result as the worker hands it over: the whole value and, when the query
// knows them, its changes from the run numbered `base` (this run is `made`).
template <typename T>
struct WatchResult {
    T value{};
    std::shared_ptr<const RowChanges> changes;
    quint64 base = 0;
    quint64 made = 0;
};

// A live query: it runs once when made and again after every committed write to a table
// it reads, and delivers each whole result on the thread it lives on (`updated`, then
// `value()`). Writes coming in bursts cause one re-run per event-loop turn; a run overtaken
// by a later write is dropped, so the result after the last write always arrives.
// Destroying the watch (or its owner, its parent) stops it; so does closing the database.
class WatchBase : public QObject {
    Q_OBJECT

public:
    ~WatchBase() override;

    const QSet<QString> &tables() const { return tables_; }
    // Whether a result has been delivered yet.
    bool hasValue() const { return hasValue_; }
    // While `updated` is handled: how the new result differs from the one delivered before
    // it, when the query knows (a list that read only the rows a write changed); null when
    // it does not, and for the first result.
    const RowChanges *changes() const { return changes_.get(); }
    // False once the database is closed.
    bool isActive() const { return database_ != nullptr; }

Q_SIGNALS:
    // A new whole result is in value().
    void updated();
    // The query failed; the watch goes on with the next change.
    void failed(const QString &message);

protected:
    WatchBase(AppDatabase *database, QSet<QString> tables, QObject *owner);

    AppDatabase *database() const { return database_; }
    quint64 id() const { return id_; }
    bool isCurrent(quint64 generation) const { return generation == generation_; }
    // Takes a run's result in: its changes count only over the result held now.
    void markDelivered(std::shared_ptr<const RowChanges> changes, quint64 base, quint64 made)
    {
        changes_ = changes && hasValue_ && base == made_ ? std::move(changes) : nullptr;
        made_ = made;
        hasValue_ = true;
    }

private:
    friend class AppDatabase;

    // Posts one run of the query, tagged with `generation`.
    virtual void start(quint64 generation) = 0;
    // A table the watch reads has changed: run again once this event-loop turn is over.
    void invalidate();
    void rerun();
    void fail(quint64 generation, const QString &message);
    void detach() { database_ = nullptr; }

    AppDatabase *database_;
    QSet<QString> tables_;
    quint64 id_;
    quint64 generation_ = 0;
    bool scheduled_ = false;
    bool hasValue_ = false;
    std::shared_ptr<const RowChanges> changes_;
    quint64 made_ = 0;
};

// A watch whose result is a T computed by `query` on the database worker.
template <typename T>
class Watch final : public WatchBase {
public:
    using QueryFunction = std::function<T(Session &)>;

    const T &value() const { return value_; }
    // Moves the result out, for a reader that deletes the watch next.
    T takeValue() { return std::exchange(value_, T{}); }

private:
    friend class AppDatabase;

    using RunFunction = std::function<WatchResult<T>(Session &)>;

    Watch(AppDatabase *database, QSet<QString> tables, RunFunction run, QObject *owner)
        : WatchBase(database, std::move(tables), owner), run_(std::move(run))
    {
    }

    void start(quint64 generation) override;

    void accept(quint64 generation, WatchResult<T> &&result)
    {
        if (!isCurrent(generation))
            return;
        value_ = std::move(result.value);
        markDelivered(std::move(result.changes), result.base, result.made);
        Q_EMIT updated();
    }

    RunFunction run_;
    T value_{};
};

} // namespace peld
