#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace peld {

// JSON text appended to `out` exactly as Qt's compact writer gives it (so texts written
// here and by QJsonDocument agree byte for byte): strings escape quotes, backslashes and
// control characters and keep everything else as UTF-8, a lone surrogate as a \u escape.
void appendJsonString(QByteArray &out, QStringView text);
void appendJsonValue(QByteArray &out, const QJsonValue &value);

// A JSON object that keeps its keys in the order they were added, as a record's JSON form
// must (QJsonObject sorts its keys).
class OrderedJsonObject {
public:
    using Entry = std::pair<QString, QJsonValue>;

    // Adds the key at the end, or replaces the value of a key already there.
    void insert(const QString &key, const QJsonValue &value);

    const QList<Entry> &entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    QStringList keys() const;
    bool contains(QStringView key) const { return indexOf(key) >= 0; }
    // Undefined for a key that is not there, as QJsonObject gives it.
    QJsonValue value(QStringView key) const;

    // The same members as a QJsonObject (which sorts them).
    QJsonObject toObject() const;
    operator QJsonObject() const { return toObject(); }

    // Compact JSON text with the keys in their order.
    QByteArray toJson() const;

    friend bool operator==(const OrderedJsonObject &a, const OrderedJsonObject &b) { return a.entries_ == b.entries_; }

private:
    qsizetype indexOf(QStringView key) const;

    QList<Entry> entries_;
};

} // namespace peld
