#pragma once

#include "records/reference_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace peld {

class Clock;
class SettingsStore;

// One of the owner's names on a type list. An entry never changes: a change puts a new
// entry in the old one's place.
struct TypeListEntry {
    QString name;
    EntryStamp updatedAt = 0;
    bool deleted = false; // a removed name, kept so that sync carries the removal

    QJsonObject toJson() const;
    // The object with the keys "name", "updatedAt" and "deleted" in that order.
    QString jsonText() const;
};
using VehicleTypeEntry = TypeListEntry;
using LocationTypeEntry = TypeListEntry;

// A list of type names: fixed built-ins plus the owner's own names, kept in the settings
// store as JSON entries with an update stamp and a deleted flag. Nothing is cached: every
// operation reads the stored value afresh, writes first and announces (changed())
// afterwards. Names compare ignoring letter case; a removal leaves a tombstone.
class TypeListService : public QObject {
    Q_OBJECT

public:
    static constexpr int maxNameLength = 30;
    static constexpr int mergeLimit = 500;

    // The message of a failed write of the settings file.
    static QString saveFailedText();

    const QStringList &builtIns() const { return config_.builtIns; }

    // The live entries' names that are not reserved, in list order.
    QStringList custom() const;
    // Every entry, tombstones included, in list order.
    QList<TypeListEntry> entries() const { return load(); }

    // Adds the tidied name, reviving its tombstone in place when there is one. Gives
    // nothing, or the owner's sentence: a refusal ("Enter a name", "Keep it to 30
    // characters or fewer", "That type already exists"; nothing is changed) or a failed
    // write (the list holds the name until the application closes).
    std::optional<QString> add(const QString &name);
    // Puts a tombstone in place of the live entry named exactly `name`; a built-in or a
    // name that is not live is left alone. Gives nothing, or the sentence of a failed write.
    std::optional<QString> remove(const QString &name);

    // Every entry in the stored form, for the sync document.
    QJsonArray exportEntries() const;
    // Merges the entries another device sent: the first 500 items of an array, the later
    // stamp in whole seconds winning, reserved names skipped, no new names once the list
    // holds 500. Anything but an array changes nothing.
    ReferenceMerge mergeEntries(const QJsonValue &incoming);

Q_SIGNALS:
    void changed();

protected:
    struct Config {
        QStringList builtIns;
        QString key;
        // Read while `key` is missing or unreadable; empty for none.
        QString legacyKey;
        std::function<bool(const QString &)> isReserved;
    };

    TypeListService(Config config, SettingsStore &settings, const Clock &clock, QObject *parent);

    // True when a built-in or a custom name equals `name` ignoring letter case.
    bool holds(const QString &name, const QStringList &customNames) const;

private:
    QList<TypeListEntry> load() const;
    bool save(const QList<TypeListEntry> &entries);
    std::optional<TypeListEntry> readItem(const QJsonValue &item) const;

    Config config_;
    SettingsStore &settings_;
    const Clock &clock_;
};

} // namespace peld
