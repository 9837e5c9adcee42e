#include "core/settings_store.h"

#include "core/whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

SettingsStore::SettingsStore(QString filePath) : path_(std::move(filePath))
{
    if (!load())
        return;
    // Damaged: set it aside at once and go on with what could be read, so the owner is
    // told once. Should the move fail, the file stays as it is and the next write tries again.
    save(values_, unread_);
    damageNote_ = asidePath_.isEmpty()
                      ? QStringLiteral("The settings file could not be read whole, so PELD has kept it as %1 and "
                                       "goes on with every setting it could still read.")
                            .arg(QDir::toNativeSeparators(keptAt_))
                      : QStringLiteral("The settings file %1 could not be read whole, so PELD leaves it as it is "
                                       "and goes on with every setting it could still read.")
                            .arg(QDir::toNativeSeparators(path_));
}

bool SettingsStore::load()
{
    const QFileInfo info(path_);
    if (!info.exists() && !info.isSymLink())
        return false;
    asidePath_ = path_ + QStringLiteral(".damaged-") +
                 QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A named pipe, a device or a folder would block or mean nothing; a huge file is not ours.
    if (!info.isFile() || info.size() > maxFileSize) {
        qCDebug(lcSettings) << "Settings file is damaged (not a regular file of a sane size), starting empty";
        return true;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcSettings) << "Settings file is damaged (it could not be opened), starting empty:"
                            << file.errorString();
        return true;
    }
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize) {
        qCDebug(lcSettings) << "Settings file is damaged (it grew past a sane size), starting empty";
        return true;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        asidePath_.clear();
        readEntries(doc.object());
        return false;
    }
    qCDebug(lcSettings) << "Settings file is damaged, keeping what can be read:" << error.errorString();
    readSalvaged(bytes);
    return true;
}

void SettingsStore::readEntries(const QJsonObject &root)
{
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QString kind = entry.value(QLatin1String("type")).toString();
        const QJsonValue v = entry.value(QLatin1String("value"));
        // A whole number is read as one only when the file holds it as one: 14.6 or 9.3e18
        // under an integer are of another kind, not something to round.
        const bool wholeNumber = v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
        bool textsOnly = v.isArray();
        if (textsOnly) {
            for (const QJsonValue &item : v.toArray())
                textsOnly = textsOnly && item.isString();
        }
        if (kind == QLatin1String("flag") && v.isBool()) {
            values_.insert(it.key(), {Kind::Flag, v.toBool()});
        } else if (kind == QLatin1String("integer") && wholeNumber) {
            values_.insert(it.key(), {Kind::Integer, v.toVariant().toLongLong()});
        } else if (kind == QLatin1String("decimal") && v.isDouble()) {
            values_.insert(it.key(), {Kind::Decimal, v.toDouble()});
        } else if (kind == QLatin1String("text") && v.isString()) {
            values_.insert(it.key(), {Kind::Text, v.toString()});
        } else if (kind == QLatin1String("textList") && textsOnly) {
            values_.insert(it.key(), {Kind::TextList, v.toVariant().toStringList()});
        } else {
            qCDebug(lcSettings) << "Keeping an unreadable setting as it is:" << it.key();
            unread_.insert(it.key(), it.value());
        }
    }
}

// The members of a damaged top-level object, each parsed on its own: a member cut short
// or spoilt is lost, the ones before and after it are kept.
void SettingsStore::readSalvaged(const QByteArray &bytes)
{
    const qsizetype open = bytes.indexOf('{');
    if (open < 0)
        return;
    QJsonObject salvaged;
    auto keep = [&salvaged, &bytes](qsizetype from, qsizetype to) {
        const QByteArray member = bytes.mid(from, to - from).trimmed();
        if (member.isEmpty())
            return;
        const QJsonDocument one = QJsonDocument::fromJson("{" + member + "}");
        if (!one.isObject())
            return;
        const QJsonObject object = one.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            salvaged.insert(it.key(), it.value());
    };
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype memberStart = open + 1;
    for (qsizetype i = open + 1; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == '}')) {
            keep(memberStart, i);
            memberStart = i + 1;
            if (c == '}')
                break;
        }
    }
    readEntries(salvaged);
}

bool SettingsStore::moveDamagedAside()
{
    if (asidePath_.isEmpty())
        return true;
    const QFileInfo info(path_);
    if (info.exists() || info.isSymLink()) {
        QString target = asidePath_;
        for (int n = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++n)
            target = asidePath_ + QLatin1Char('-') + QString::number(n);
        QFile damagedFile(path_);
        if (!damagedFile.rename(target)) {
            failure_ = QStringLiteral("the damaged file %1 could not be moved aside (%2)")
                           .arg(QDir::toNativeSeparators(path_), damagedFile.errorString());
            qCDebug(lcSettings) << "Settings could not be written:" << failure_;
            return false;
        }
        keptAt_ = target;
        qCDebug(lcSettings) << "Damaged settings file moved to" << target;
    }
    asidePath_.clear();
    return true;
}

bool SettingsStore::save(const QHash<QString, Entry> &values, const QJsonObject &unread, DamagedFile damaged)
{
    QJsonObject root = unread;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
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
    if (damaged == DamagedFile::discard && !asidePath_.isEmpty()) {
        // Emptying the store keeps nothing, a damaged file included.
        if (!QFileInfo(path_).isFile())
            QFile::remove(path_);
        asidePath_.clear();
    }
    if (!moveDamagedAside())
        return false;
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (const std::optional<QString> failure = writeWholeFile(path_, text)) {
        qCDebug(lcSettings) << "Settings could not be written:" << *failure;
        failure_ = *failure;
        return false;
    }
    return true;
}

bool SettingsStore::put(const QString &key, Kind kind, QVariant value)
{
    values_.insert(key, {kind, std::move(value)});
    unread_.remove(key);
    return save(values_, unread_);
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

QStringList SettingsStore::keys() const { return values_.keys() + unread_.keys(); }

bool SettingsStore::remove(const QString &key)
{
    if (!contains(key))
        return true;
    QHash<QString, Entry> values = values_;
    QJsonObject unread = unread_;
    values.remove(key);
    unread.remove(key);
    if (!save(values, unread))
        return false;
    values_ = std::move(values);
    unread_ = std::move(unread);
    return true;
}

bool SettingsStore::clear()
{
    if (!save({}, {}, DamagedFile::discard))
        return false;
    values_.clear();
    unread_ = {};
    // Damaged files set aside now or at an earlier start go with everything else.
    const QFileInfo file(path_);
    const QDir folder = file.absoluteDir();
    const QStringList aside = folder.entryList({file.fileName() + QStringLiteral(".damaged-*")},
                                               QDir::Files | QDir::System | QDir::Hidden);
    bool removed = true;
    for (const QString &name : aside) {
        QFile kept(folder.filePath(name));
        if (!kept.remove()) {
            failure_ = QStringLiteral("%1 could not be removed (%2)")
                           .arg(QDir::toNativeSeparators(kept.fileName()), kept.errorString());
            removed = false;
        }
    }
    // The note names a kept file that is gone now, or a damaged file that was replaced.
    if (removed && (keptAt_.isEmpty() || !(QFileInfo::exists(keptAt_) || QFileInfo(keptAt_).isSymLink())))
        damageNote_.reset();
    return removed;
}

} // namespace peld
