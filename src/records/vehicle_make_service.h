#pragma once

#include "records/reference_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <optional>

namespace peld {

class Clock;
class SettingsStore;
class VehicleTypeService;

// One of the owner's makes, bound to one vehicle type (a built-in name, or a custom type
// as written). An entry never changes: a change puts a new entry in the old one's place.
struct VehicleMakeEntry {
    QString make;
    QString type;
    EntryStamp updatedAt = 0;
    bool deleted = false; // a removed make, kept so that sync carries the removal

    // Whether both make and type equal these ignoring letter case.
    bool sameAs(const QString &otherMake, const QString &otherType) const;
    QJsonObject toJson() const;
    // The object with the keys "make", "type", "updatedAt" and "deleted" in that order.
    QString jsonText() const;
};

// The sorted, case-insensitively distinct makes offered for a vehicle type (missing:
// none chosen). For a built-in type, its table list and the owner's live makes of that
// type; for any other type, every table list (Car first) and every live owner's make.
// Where two names differ only in letter case the one met first stays.
QStringList makesForType(const std::optional<QString> &type, const QList<VehicleMakeEntry> &ownersMakes = {});

// The makes the vehicle form offers: the built-in table beside the owner's own makes,
// stored under `custom_vehicle_makes_v1`. Nothing is cached: every operation reads the
// stored value afresh, writes first and announces (changed()) afterwards.
class VehicleMakeService : public QObject {
    Q_OBJECT

public:
    static constexpr char settingsKey[] = "custom_vehicle_makes_v1";
    static constexpr int maxMakeLength = 40;
    static constexpr int maxTypeLength = 30;
    static constexpr int entryLimit = 2000;

    VehicleMakeService(SettingsStore &settings, const VehicleTypeService &types, const Clock &clock,
                       QObject *parent = nullptr);

    // The live entries, in list order.
    QList<VehicleMakeEntry> custom() const;
    // Every entry, tombstones included.
    QList<VehicleMakeEntry> entries() const { return load(); }
    // `makesForType` with the owner's makes.
    QStringList makesFor(const std::optional<QString> &type) const;

    // Adds the tidied make for the type (stored in its canonical form), reviving its
    // tombstone in place when there is one. Gives nothing or the owner's sentence, the
    // refusals checked in this order: "Enter a make", "Keep it to 40 characters or
    // fewer", "Choose a type", "Choose a type from the list", "That make is already in the
    // list for that type", "Too many entries"; or the sentence of a failed write.
    std::optional<QString> add(const QString &make, const std::optional<QString> &type);
    // Puts a tombstone (in the stored letter case) in place of the live entry that is the
    // same make and type ignoring letter case; anything else is left alone. Gives nothing,
    // or the sentence of a failed write.
    std::optional<QString> remove(const VehicleMakeEntry &entry);

    QJsonArray exportEntries() const;
    // Merges another device's entries: the first 2,000 items of an array, matched by make
    // and type; the visible names read "Make (Type)".
    ReferenceMerge mergeEntries(const QJsonValue &incoming);

Q_SIGNALS:
    void changed();

private:
    QList<VehicleMakeEntry> load() const;
    bool save(const QList<VehicleMakeEntry> &entries);

    SettingsStore &settings_;
    const VehicleTypeService &types_;
    const Clock &clock_;
};

} // namespace peld
