#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

Q_LOGGING_CATEGORY(lcSettings, "peld.settings")

namespace peld {

namespace {

const char *kindName(int kind)
{
    static const char *names[] = {"flag", "integer", "decimal", "text", "textList"};
    return names[kind];
}

} // namespace

SettingsStore::SettingsStore(QString filePath) : path_(std::move(filePath)) { load(); }

void SettingsStore::load()
{
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcSettings) << "Settings file could not be opened, starting empty:" << file.errorString();
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCDebug(lcSettings) << "Settings file is damaged, starting empty:" << error.errorString();
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QString kind = entry.value(QLatin1String("type")).toString();
        const QJsonValue v = entry.value(QLatin1String("value"));
        if (kind == QLatin1String("flag") && v.isBool()) {
            values_.insert(it.key(), {Kind::Flag, v.toBool()});
        } else if (kind == QLatin1String("integer") && v.isDouble()) {
            values_.insert(it.key(), {Kind::Integer, v.toVariant().toLongLong()});
        } else if (kind == QLatin1String("decimal") && v.isDouble()) {
            values_.insert(it.key(), {Kind::Decimal, v.toDouble()});
        } else if (kind == QLatin1String("text") && v.isString()) {
            values_.insert(it.key(), {Kind::Text, v.toString()});
        } else if (kind == QLatin1String("textList") && v.isArray()) {
            QStringList list;
            for (const QJsonValue &item : v.toArray())
                list << item.toString();
            values_.insert(it.key(), {Kind::TextList, list});
        } else {
            qCDebug(lcSettings) << "Ignoring unreadable setting" << it.key();
        }
    }
}

bool SettingsStore::save()
{
    QJsonObject root;
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) {
        QJsonObject entry;
        entry.insert(QLatin1String("type"), QLatin1String(kindName(int(it->kind))));
        switch (it->kind) {
        case Kind::Flag: entry.insert(QLatin1String("value"), it->value.toBool()); break;
        case Kind::Integer: entry.insert(QLatin1String("value"), it->value.toLongLong()); break;
        case Kind::Decimal: entry.insert(QLatin1String("value"), it->value.toDouble()); break;
        case Kind::Text: entry.insert(QLatin1String("value"), it->value.toString()); break;
        case Kind::TextList:
            entry.insert(QLatin1String("value"), QJsonArray::fromStringList(it->value.toStringList()));
            break;
        }
        root.insert(it.key(), entry);
    }

    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcSettings) << "Settings could not be written:" << file.errorString();
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCDebug(lcSettings) << "Settings could not be written:" << file.errorString();
        return false;
    }
    return true;
}

bool SettingsStore::put(const QString &key, Kind kind, QVariant value)
{
    values_.insert(key, {kind, std::move(value)});
    return save();
}

const SettingsStore::Entry *SettingsStore::find(const QString &key, Kind kind) const
{
    const auto it = values_.constFind(key);
    if (it == values_.cend() || it->kind != kind)
        return nullptr;
    return &*it;
}

std::optional<bool> SettingsStore::flag(const QString &key) const
{
    if (const Entry *e = find(key, Kind::Flag))
        return e->value.toBool();
    return std::nullopt;
}

std::optional<qint64> SettingsStore::integer(const QString &key) const
{
    if (const Entry *e = find(key, Kind::Integer))
        return e->value.toLongLong();
    return std::nullopt;
}

std::optional<double> SettingsStore::decimal(const QString &key) const
{
    if (const Entry *e = find(key, Kind::Decimal))
        return e->value.toDouble();
    return std::nullopt;
}

std::optional<QString> SettingsStore::text(const QString &key) const
{
    if (const Entry *e = find(key, Kind::Text))
        return e->value.toString();
    return std::nullopt;
}

std::optional<QStringList> SettingsStore::textList(const QString &key) const
{
    if (const Entry *e = find(key, Kind::TextList))
        return e->value.toStringList();
    return std::nullopt;
}

bool SettingsStore::setFlag(const QString &key, bool value) { return put(key, Kind::Flag, value); }

bool SettingsStore::setInteger(const QString &key, qint64 value) { return put(key, Kind::Integer, value); }

bool SettingsStore::setDecimal(const QString &key, double value)
{
    if (!std::isfinite(value))
        return false;
    return put(key, Kind::Decimal, value);
}

bool SettingsStore::setText(const QString &key, const QString &value) { return put(key, Kind::Text, value); }

bool SettingsStore::setTextList(const QString &key, const QStringList &value)
{
    return put(key, Kind::TextList, value);
}

QStringList SettingsStore::keys() const { return values_.keys(); }

bool SettingsStore::remove(const QString &key)
{
    if (values_.remove(key) == 0)
        return true;
    return save();
}

bool SettingsStore::clear()
{
    values_.clear();
    return save();
}

} // namespace peld
