/*
 * Keeps user-added type names in one settings entry, as a JSON array of name, stamp and deleted
 * flag, alongside the built-in names from the configuration. Each operation loads the whole list,
 * changes it, writes it back and emits changed. A removed name stays as a tombstone, so a merge
 * can tell a deletion from an absence. An older plain list of names under the legacy key is read
 * only when the current key holds no readable array.
 */
#include "records/type_list_service.h"

#include "core/clock.h"
#include "core/settings_store.h"

namespace peld {

using namespace reference_entry;

QJsonObject TypeListEntry::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("updatedAt"), formatStamp(updatedAt)},
                       {QStringLiteral("deleted"), deleted}};
}

QString TypeListEntry::jsonText() const
{
    // Carries the same fields as toJson, but is written out by hand so the keys keep this order; a
    // QJsonObject would sort them alphabetically.
    return QStringLiteral("{\"name\":%1,\"updatedAt\":%2,\"deleted\":%3}")
        .arg(jsonString(name), jsonString(formatStamp(updatedAt)), jsonFlag(deleted));
}

QString TypeListService::saveFailedText() { return reference_list::saveFailedText(); }

TypeListService::TypeListService(Config config, SettingsStore &settings, const Clock &clock, QObject *parent)
    : QObject(parent), config_(std::move(config)), settings_(settings), clock_(clock)
{
}

std::optional<TypeListEntry> TypeListService::readItem(const QJsonValue &item) const
{
    // An item that is not an object, or has no acceptable name, is dropped. A missing or bad stamp
    // becomes 0, and a missing deleted flag becomes false.
    if (!item.isObject())
        return std::nullopt;
    const QJsonObject object = item.toObject();
    const std::optional<QString> name = readName(object.value(QLatin1String("name")), maxNameLength);
    if (!name)
        return std::nullopt;
    return TypeListEntry{*name, parseStamp(object.value(QLatin1String("updatedAt"))),
                         readDeleted(object.value(QLatin1String("deleted")))};
}

QList<TypeListEntry> TypeListService::load() const
{
    // Items that readItem rejects are dropped without notice.
    if (const std::optional<QJsonArray> items = reference_list::parseArray(settings_.text(config_.key)))
        return reference_list::readAll<TypeListEntry>(*items, [this](const QJsonValue &v) { return readItem(v); });
    // Legacy names get stamp 0, so any incoming entry with a later stamp wins over them in a
    // merge.
    QList<TypeListEntry> legacy;
    if (!config_.legacyKey.isEmpty()) {
        // Taken as stored: neither tidied nor limited in length.
        for (const QString &name : settings_.textList(config_.legacyKey).value_or(QStringList{}))
            legacy.append(TypeListEntry{name, 0, false});
    }
    return legacy;
}

bool TypeListService::save(const QList<TypeListEntry> &entries)
{
    // Rewrites the whole list; the result tells whether the settings file took it.
    return settings_.setText(config_.key, reference_list::encode(entries));
}

QStringList TypeListService::custom() const
{
    QStringList names;
    for (const TypeListEntry &entry : load()) {
        // Tombstones and reserved names are left out.
        if (!entry.deleted && !config_.isReserved(entry.name))
            names.append(entry.name);
    }
    return names;
}

bool TypeListService::holds(const QString &name, const QStringList &customNames) const
{
    // Ignores case: "Van" clashes with "van".
    const QString key = name.toLower();
    const auto same = [&key](const QString &other) { return other.toLower() == key; };
    return std::any_of(config_.builtIns.begin(), config_.builtIns.end(), same)
           || std::any_of(customNames.begin(), customNames.end(), same);
}

std::optional<QString> TypeListService::add(const QString &name)
{
    const QString tidied = tidy(name);
    if (tidied.isEmpty())
        return tr("Enter a name");
    if (tidied.size() > maxNameLength)
        return tr("Keep it to 30 characters or fewer");
    // Refuses reserved names and any name that matches a live one apart from case.
    if (config_.isReserved(tidied) || holds(tidied, custom()))
        return tr("That type already exists");

    QList<TypeListEntry> entries = load();
    TypeListEntry entry{tidied, now(clock_), false};
    const QString key = tidied.toLower();
    // A tombstone with the same name in another case is overwritten, so it revives with the new
    // spelling and a fresh stamp instead of a second entry being added.
    const qsizetype at =
        reference_list::indexOf(entries, [&key](const TypeListEntry &e) { return e.name.toLower() == key; });
    if (at >= 0)
        entries[at] = std::move(entry);
    else
        entries.append(std::move(entry));
    const bool saved = save(entries);
    // Emitted even when the write failed; the returned text reports the failure.
    Q_EMIT changed();
    return reference_list::saveOutcome(saved);
}

std::optional<QString> TypeListService::remove(const QString &name)
{
    // Both this check and the live-entry lookup below are case-sensitive, so a name that differs
    // only in case is not removed.
    if (config_.builtIns.contains(name))
        return std::nullopt;
    QList<TypeListEntry> entries = load();
    const qsizetype at =
        reference_list::indexOf(entries, [&name](const TypeListEntry &e) { return !e.deleted && e.name == name; });
    if (at < 0)
        return std::nullopt;
    // The entry becomes a tombstone with a fresh stamp instead of being dropped, so a merge
    // elsewhere can pick up the removal.
    entries[at] = TypeListEntry{name, now(clock_), true};
    const bool saved = save(entries);
    Q_EMIT changed();
    return reference_list::saveOutcome(saved);
}

QJsonArray TypeListService::exportEntries() const { return reference_list::exportAll(load()); }

ReferenceMerge TypeListService::mergeEntries(const QJsonValue &incoming)
{
    ReferenceMerge result;
    if (!incoming.isArray())
        return result;
    QList<TypeListEntry> entries = load();
    // Reserved names that arrive are dropped, so a merge cannot add one to the list.
    const auto read = [this](const QJsonValue &item) -> std::optional<TypeListEntry> {
        std::optional<TypeListEntry> entry = readItem(item);
        if (entry && config_.isReserved(entry->name))
            return std::nullopt;
        return entry;
    };
    // Ignores case, as add does, so "van" arriving replaces or meets a local "Van".
    const auto sameAs = [](const TypeListEntry &a, const TypeListEntry &b) { return a.name.toLower() == b.name.toLower(); };
    const auto label = [](const TypeListEntry &e) { return e.name; };
    // Saved and announced only when something changed; otherwise saved stays true.
    if (reference_list::merge(entries, incoming.toArray(), mergeLimit, read, sameAs, label, result.visible)) {
        result.saved = save(entries);
        Q_EMIT changed();
    }
    return result;
}

} // namespace peld
