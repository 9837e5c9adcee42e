#pragma once

#include <QHash>
#include <QJsonObject>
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
// return value and the in-memory value stays as set (clear() and remove() change memory
// only once the file is written). Entries this build cannot read (an unknown kind, a
// value that does not fit its kind) count as no value and are written back unchanged.
//
// Only a regular file of at most maxFileSize bytes is read. Anything else, or a file that
// is not whole JSON, is damaged: it is moved aside to "<name>.damaged-<stamp>" before
// anything new is written (at once, on opening), and every entry that can still be read
// is kept and written to a fresh file.
class SettingsStore {
public:
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;

    explicit SettingsStore(QString filePath);

    const QString &filePath() const { return path_; }

    // When the file was damaged on opening: one sentence for the owner saying so and
    // where the damaged file is kept.
    const std::optional<QString> &damageNote() const { return damageNote_; }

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

    bool contains(const QString &key) const { return values_.contains(key) || unread_.contains(key); }
    QStringList keys() const;
    bool remove(const QString &key);
    // Removes every key, and every damaged file set aside with them; the damage note goes
    // with the file it names.
    bool clear();
    // The system's reason the last write that failed gave.
    const QString &lastFailure() const { return failure_; }

private:
    enum class Kind { Flag, Integer, Decimal, Text, TextList };
    struct Entry {
        Kind kind;
        QVariant value;
    };

    // Reads the file; true when it is damaged.
    bool load();
    void readEntries(const QJsonObject &root);
    void readSalvaged(const QByteArray &bytes);
    enum class DamagedFile { keepAside, discard };
    bool save(const QHash<QString, Entry> &values, const QJsonObject &unread,
              DamagedFile damaged = DamagedFile::keepAside);
    bool moveDamagedAside();
    bool put(const QString &key, Kind kind, QVariant value);
    const Entry *find(const QString &key, Kind kind) const;

    QString path_;
    QHash<QString, Entry> values_;
    // Entries kept as they were read, because this build cannot read them.
    QJsonObject unread_;
    // Where a damaged file goes; empty while the file is sound or once it has been moved.
    QString asidePath_;
    // Where it went.
    QString keptAt_;
    std::optional<QString> damageNote_;
    QString failure_;
};

} // namespace peld
