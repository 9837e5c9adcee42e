#pragma once

#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace peld {

// The key-value settings store: one JSON file that keeps each value with its kind
// (flag, whole number, decimal, text, text list), so a value reads back as what was
// written and a value of another kind reads as no value.
//
// Writes go straight to disk through QSaveFile; a write that fails is reported by the
// return value and the in-memory value stays as set. A file that cannot be read as
// settings is left untouched until a value is actually written.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);

    const QString &filePath() const { return path_; }

    std::optional<bool> flag(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> decimal(const QString &key) const;
    std::optional<QString> text(const QString &key) const;
    std::optional<QStringList> textList(const QString &key) const;

    bool setFlag(const QString &key, bool value);
    bool setInteger(const QString &key, qint64 value);
    bool setDecimal(const QString &key, double value);
    bool setText(const QString &key, const QString &value);
    bool setTextList(const QString &key, const QStringList &value);

    bool contains(const QString &key) const { return values_.contains(key); }
    QStringList keys() const;
    bool remove(const QString &key);
    // Removes every key.
    bool clear();

private:
    enum class Kind { Flag, Integer, Decimal, Text, TextList };
    struct Entry {
        Kind kind;
        QVariant value;
    };

    void load();
    bool save();
    bool put(const QString &key, Kind kind, QVariant value);
    const Entry *find(const QString &key, Kind kind) const;

    QString path_;
    QHash<QString, Entry> values_;
};

} // namespace peld
