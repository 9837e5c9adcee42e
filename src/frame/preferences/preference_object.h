#pragma once

#include <QObject>

#include <algorithm>
#include <array>

namespace peld {

class SettingsStore;

// Base of the process-wide setting objects: an observable value over the settings store.
//
// A change takes effect in memory and is announced through changed() before it is
// written; a write that fails is ignored. Loading announces nothing. Without a store
// (it could not be opened) loads keep what is in memory and sets write nothing.
class PreferenceObject : public QObject {
    Q_OBJECT

public:
    // The store to read and write; not owned, and must outlive its use here.
    void setStore(SettingsStore *store) { store_ = store; }
    SettingsStore *store() const { return store_; }

    // Reads the stored value (or the default), without announcing.
    virtual void load() = 0;
    // Puts the defaults back in memory and announces; the store is not touched.
    virtual void resetInMemory() = 0;

Q_SIGNALS:
    void changed();

protected:
    explicit PreferenceObject(SettingsStore *store, QObject *parent);

    void announce() { Q_EMIT changed(); }
    // Whether a stored or chosen number is one of a fixed list of choices.
    template <std::size_t N>
    static bool isOneOf(const std::array<int, N> &choices, qint64 value)
    {
        return std::find(choices.begin(), choices.end(), value) != choices.end();
    }
    // Announces a change already made in memory, then hands the store to `write` when
    // there is one; what the write reports is ignored.
    template <typename Write>
    void announceAndWrite(Write write)
    {
        announce();
        if (store_)
            write(*store_);
    }

private:
    SettingsStore *store_;
};

} // namespace peld
