/*
 * Keeps the owner's vehicle makes, each bound to a type, as a JSON array in the settings store,
 * and combines them with the built-in make table into the lists the vehicle form offers. Every
 * operation loads the array afresh through readMakeItem, changes that copy, saves it and then
 * emits changed(), even when the save failed. Removal writes a tombstone with a new stamp instead
 * of dropping the entry, so that mergeEntries on another device can carry the removal.
 * makesForType is the shared rule for what counts as offered, and add uses it for its duplicate
 * check.
 */
#include "records/vehicle_make_service.h"

#include "core/settings_store.h"
#include "core/vehicle_type_names.h"
#include "records/vehicle_make_table.h"
#include "records/vehicle_type_service.h"

#include <QSet>

#include <algorithm>

namespace peld {

using namespace reference_entry;

namespace {

// Gives nothing when the item is not an object or when make or type fails readName with its length
// limit; the type is stored in canonical form, so an alias and its built-in name are kept alike.
std::optional<VehicleMakeEntry> readMakeItem(const QJsonValue &item)
{
    if (!item.isObject())
        return std::nullopt;
    const QJsonObject object = item.toObject();
    const std::optional<QString> make = readName(object.value(QLatin1String("make")), VehicleMakeService::maxMakeLength);
    const std::optional<QString> type = readName(object.value(QLatin1String("type")), VehicleMakeService::maxTypeLength);
    if (!make || !type)
        return std::nullopt;
    return VehicleMakeEntry{*make, VehicleTypeService::canonical(*type),
                            parseStamp(object.value(QLatin1String("updatedAt"))),
                            readDeleted(object.value(QLatin1String("deleted")))};
}

} // namespace

// Used for matching in add, remove and merge; for example ("Ford", "Car") matches ("FORD", "car").
bool VehicleMakeEntry::sameAs(const QString &otherMake, const QString &otherType) const
{
    return make.toLower() == otherMake.toLower() && type.toLower() == otherType.toLower();
}

QJsonObject VehicleMakeEntry::toJson() const
{
    return QJsonObject{{QStringLiteral("make"), make},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("updatedAt"), formatStamp(updatedAt)},
                       {QStringLiteral("deleted"), deleted}};
}

// The stamp goes through formatStamp and is written as a JSON string, as in toJson.
QString VehicleMakeEntry::jsonText() const
{
    return QStringLiteral("{\"make\":%1,\"type\":%2,\"updatedAt\":%3,\"deleted\":%4}")
        .arg(jsonString(make), jsonString(type), jsonString(formatStamp(updatedAt)), jsonFlag(deleted));
}

QStringList makesForType(const std::optional<QString> &type, const QList<VehicleMakeEntry> &ownersMakes)
{
    // An unchosen type becomes empty text, which then goes through the same built-in check as any
    // typed text.
    const QString wanted = type ? VehicleTypeService::canonical(*type) : QString();
    // For a built-in type only that type's table list and the owner's makes of that type are
    // offered; for anything else every table list and every live owner's make are offered.
    const bool builtIn = VehicleTypeNames::builtIn().contains(wanted);
    QSet<QString> taken;
    QStringList result;
    // Keeps the first spelling of each lower-cased make; table lists are walked before the owner's
    // makes, so if a table holds "Audi" an owner's "AUDI" is not added again.
    const auto take = [&](const QString &make) {
        const QString key = make.toLower();
        if (taken.contains(key))
            return;
        taken.insert(key);
        result.append(make);
    };
    const QString wantedKey = wanted.toLower();
    for (const VehicleMakeTable::TypeMakes &list : VehicleMakeTable::lists()) {
        // Table lists match the canonical type exactly, while the owner's entries below match
        // ignoring letter case.
        if (!builtIn || list.type == wanted)
            std::for_each(list.makes.begin(), list.makes.end(), take);
    }
    for (const VehicleMakeEntry &entry : ownersMakes) {
        // Tombstones are never offered.
        if (!entry.deleted && (!builtIn || entry.type.toLower() == wantedKey))
            take(entry.make);
    }
    // take left one name per lower-cased key, so this comparison has no ties and the order is
    // fully determined.
    std::sort(result.begin(), result.end(),
              [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return result;
}

VehicleMakeService::VehicleMakeService(SettingsStore &settings, const VehicleTypeService &types, const Clock &clock,
                                       QObject *parent)
    : QObject(parent), settings_(settings), types_(types), clock_(clock)
{
}

// A missing or unreadable stored value gives an empty list, which the next save then replaces.
QList<VehicleMakeEntry> VehicleMakeService::load() const
{
    const std::optional<QJsonArray> items = reference_list::parseArray(settings_.text(QLatin1String(settingsKey)));
    return items ? reference_list::readAll<VehicleMakeEntry>(*items, readMakeItem) : QList<VehicleMakeEntry>{};
}

// Gives setText's success; callers emit changed() either way and turn false into the failure
// sentence.
bool VehicleMakeService::save(const QList<VehicleMakeEntry> &entries)
{
    return settings_.setText(QLatin1String(settingsKey), reference_list::encode(entries));
}

QList<VehicleMakeEntry> VehicleMakeService::custom() const
{
    QList<VehicleMakeEntry> live = load();
    live.removeIf([](const VehicleMakeEntry &entry) { return entry.deleted; });
    return live;
}

QStringList VehicleMakeService::makesFor(const std::optional<QString> &type) const { return makesForType(type, load()); }

std::optional<QString> VehicleMakeService::add(const QString &make, const std::optional<QString> &type)
{
    const QString tidied = tidy(make);
    if (tidied.isEmpty())
        return tr("Enter a make");
    if (tidied.size() > maxMakeLength)
        return tr("Keep it to 40 characters or fewer");
    // A missing type and a blank one give the same refusal; isListed is then asked about the
    // untrimmed text.
    if (!type || type->trimmed().isEmpty())
        return tr("Choose a type");
    if (!types_.isListed(*type))
        return tr("Choose a type from the list");
    const QString canonicalType = VehicleTypeService::canonical(*type);

    QList<VehicleMakeEntry> entries = load();
    const QString key = tidied.toLower();
    // The duplicate check covers everything offered for the type, table makes included; for a
    // non-built-in type that means a make already known under any type is refused. Tombstones are
    // not offered, so a removed make can be added back.
    const QStringList offered = makesForType(canonicalType, entries);
    if (std::any_of(offered.begin(), offered.end(), [&key](const QString &m) { return m.toLower() == key; }))
        return tr("That make is already in the list for that type");

    VehicleMakeEntry entry{tidied, canonicalType, now(clock_), false};
    // A live match would have been refused above, so the entry found here is a tombstone; reviving
    // it in place keeps its position and does not count against entryLimit.
    const qsizetype at = reference_list::indexOf(
        entries, [&](const VehicleMakeEntry &e) { return e.sameAs(tidied, canonicalType); });
    // The limit applies only when a new entry would be appended.
    if (at >= 0)
        entries[at] = std::move(entry);
    else if (entries.size() >= entryLimit)
        return tr("Too many entries");
    else
        entries.append(std::move(entry));
    // changed() is emitted even when the save failed.
    const bool saved = save(entries);
    Q_EMIT changed();
    return reference_list::saveOutcome(saved);
}

std::optional<QString> VehicleMakeService::remove(const VehicleMakeEntry &entry)
{
    QList<VehicleMakeEntry> entries = load();
    const qsizetype at = reference_list::indexOf(
        entries, [&](const VehicleMakeEntry &e) { return !e.deleted && e.sameAs(entry.make, entry.type); });
    if (at < 0)
        return std::nullopt;
    // Copied before the slot is overwritten; the tombstone keeps the stored spelling of make and
    // type and takes a fresh stamp.
    const VehicleMakeEntry stored = entries.at(at);
    entries[at] = VehicleMakeEntry{stored.make, stored.type, now(clock_), true};
    const bool saved = save(entries);
    Q_EMIT changed();
    return reference_list::saveOutcome(saved);
}

QJsonArray VehicleMakeService::exportEntries() const { return reference_list::exportAll(load()); }

ReferenceMerge VehicleMakeService::mergeEntries(const QJsonValue &incoming)
{
    ReferenceMerge result;
    // Anything but an array gives the default result, with no save and no signal.
    if (!incoming.isArray())
        return result;
    QList<VehicleMakeEntry> entries = load();
    const auto sameAs = [](const VehicleMakeEntry &a, const VehicleMakeEntry &b) { return a.sameAs(b.make, b.type); };
    const auto label = [](const VehicleMakeEntry &e) { return QStringLiteral("%1 (%2)").arg(e.make, e.type); };
    // Only when reference_list::merge reports a change is the list saved and changed() emitted;
    // result.visible receives labels such as "Ford (Car)".
    if (reference_list::merge(entries, incoming.toArray(), entryLimit, readMakeItem, sameAs, label, result.visible)) {
        result.saved = save(entries);
        Q_EMIT changed();
    }
    return result;
}

} // namespace peld
