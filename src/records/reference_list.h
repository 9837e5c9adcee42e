#pragma once

#include "records/reference_entry.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QStringList>

#include <optional>

namespace peld {

// What a merge of incoming reference-list entries did: the names that became visible
// (new live names and revived tombstones, in the order of the items), and whether the
// changed list reached the settings file. A list whose file could not be written still
// holds the change for this run.
struct ReferenceMerge {
    QStringList visible;
    bool saved = true;
};

// The steps every reference list shares, generic over its entry type. An entry has
// `updatedAt`, `deleted`, `toJson()` and `jsonText()` (its object with the keys in their
// stored order).
namespace reference_list {

// The owner's sentence for a write of the settings file that failed.
inline QString saveFailedText()
{
    return QCoreApplication::translate("ReferenceList", "Could not save the list: the settings file could not be written.");
}

// Nothing for a write that reached the file, else the sentence that says it did not.
inline std::optional<QString> saveOutcome(bool saved)
{
    return saved ? std::nullopt : std::optional<QString>(saveFailedText());
}

// The JSON array in a stored text, or nothing when the text is missing, is not JSON or
// is JSON of another shape.
inline std::optional<QJsonArray> parseArray(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

// Every item that `read` accepts, in order.
template <typename Entry, typename Read>
QList<Entry> readAll(const QJsonArray &items, Read read)
{
    QList<Entry> entries;
    for (const QJsonValue &item : items) {
        if (std::optional<Entry> entry = read(item))
            entries.append(std::move(*entry));
    }
    return entries;
}

// The stored text: one array, one object per entry, keys in their stored order.
template <typename Entry>
QString encode(const QList<Entry> &entries)
{
    QStringList objects;
    objects.reserve(entries.size());
    for (const Entry &entry : entries)
        objects.append(entry.jsonText());
    return u'[' + objects.join(u',') + u']';
}

template <typename Entry>
QJsonArray exportAll(const QList<Entry> &entries)
{
    QJsonArray array;
    for (const Entry &entry : entries)
        array.append(entry.toJson());
    return array;
}

// The index of the first entry `matches` accepts, tombstones included, or -1.
template <typename Entry, typename Matches>
qsizetype indexOf(const QList<Entry> &entries, Matches matches)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (matches(entries.at(i)))
            return i;
    }
    return -1;
}

// Merges the first `limit` items into `local`, entry by entry: `read` gives an item's
// entry (nothing skips it), `sameAs(a, b)` finds its local entry, `label` names it in the
// result. The later stamp in whole seconds wins and a tie keeps the local entry; a new
// entry is appended only while `local` holds fewer than `limit` entries. Later items
// meet the list as earlier ones left it. Gives whether anything changed.
template <typename Entry, typename Read, typename SameAs, typename Label>
bool merge(QList<Entry> &local, const QJsonArray &items, int limit, Read read, SameAs sameAs, Label label,
           QStringList &visible)
{
    bool changed = false;
    const qsizetype considered = std::min<qsizetype>(items.size(), limit);
    for (qsizetype i = 0; i < considered; ++i) {
        std::optional<Entry> incoming = read(items.at(i));
        if (!incoming)
            continue;
        incoming->updatedAt = reference_entry::wholeSeconds(incoming->updatedAt);
        const qsizetype at = indexOf(local, [&](const Entry &entry) { return sameAs(entry, *incoming); });
        if (at < 0) {
            if (local.size() >= limit)
                continue;
            if (!incoming->deleted)
                visible.append(label(*incoming));
            local.append(std::move(*incoming));
            changed = true;
            continue;
        }
        const Entry &existing = local.at(at);
        if (reference_entry::wholeSeconds(existing.updatedAt) >= incoming->updatedAt)
            continue;
        if (!incoming->deleted && existing.deleted)
            visible.append(label(*incoming));
        local[at] = std::move(*incoming);
        changed = true;
    }
    return changed;
}

} // namespace reference_list

} // namespace peld
