#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace peld {

class AppDatabase;
class Session;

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
    void markDelivered() { hasValue_ = true; }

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
};

// A watch whose result is a T computed by `query` on the database worker.
template <typename T>
class Watch final : public WatchBase {
public:
    using QueryFunction = std::function<T(Session &)>;

    const T &value() const { return value_; }

private:
    friend class AppDatabase;

    Watch(AppDatabase *database, QSet<QString> tables, QueryFunction query, QObject *owner)
        : WatchBase(database, std::move(tables), owner), query_(std::move(query))
    {
    }

    void start(quint64 generation) override;

    void accept(quint64 generation, T &&value)
    {
        if (!isCurrent(generation))
            return;
        value_ = std::move(value);
        markDelivered();
        Q_EMIT updated();
    }

    QueryFunction query_;
    T value_{};
};

} // namespace peld
