#pragma once

#include "store/session.h"
#include "store/table.h"

#include <functional>
#include <vector>

namespace peld {

// Writes of whole records into several tables, collected first and then run together in
// one transaction (AppDatabase::batch).
class Batch {
public:
    template <typename R>
    Batch &insert(const Table<R> &table, R record)
    {
        steps_.push_back([table, record = std::move(record)](Session &s) { s.insert(table, record); });
        return *this;
    }
    template <typename R>
    Batch &insertAll(const Table<R> &table, std::vector<R> records)
    {
        steps_.push_back([table, records = std::move(records)](Session &s) {
            for (const R &record : records)
                s.insert(table, record);
        });
        return *this;
    }
    template <typename R>
    Batch &insertOrUpdate(const Table<R> &table, R record)
    {
        steps_.push_back([table, record = std::move(record)](Session &s) { s.insertOrUpdate(table, record); });
        return *this;
    }

    bool isEmpty() const { return steps_.empty(); }

    // Runs the steps in the order they were added, on the worker.
    void run(Session &session) const
    {
        for (const auto &step : steps_)
            step(session);
    }

private:
    std::vector<std::function<void(Session &)>> steps_;
};

} // namespace peld
