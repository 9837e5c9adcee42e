#include "store/ordered_json_object.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace peld {

void OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    if (const qsizetype i = indexOf(key); i >= 0)
        entries_[i].second = value;
    else
        entries_.append({key, value});
}

QStringList OrderedJsonObject::keys() const
{
    QStringList result;
    result.reserve(entries_.size());
    for (const Entry &e : entries_)
        result.append(e.first);
    return result;
}

QJsonValue OrderedJsonObject::value(QStringView key) const
{
    const qsizetype i = indexOf(key);
    return i >= 0 ? entries_[i].second : QJsonValue(QJsonValue::Undefined);
}

QJsonObject OrderedJsonObject::toObject() const
{
    QJsonObject object;
    for (const Entry &e : entries_)
        object.insert(e.first, e.second);
    return object;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text("{");
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (i > 0)
            text += ',';
        // The key and value as Qt writes them, taken out of a one-member object.
        const QByteArray pair =
            QJsonDocument(QJsonObject{{entries_[i].first, entries_[i].second}}).toJson(QJsonDocument::Compact);
        text += pair.mid(1, pair.size() - 2);
    }
    text += '}';
    return text;
}

qsizetype OrderedJsonObject::indexOf(QStringView key) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == key)
            return i;
    }
    return -1;
}

} // namespace peld
