#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace peld {

// The "before-import-" copies a merge writes of the records as they were before it, and
// how many of them stay.
class SafetyCopies {
public:
    // How many copies stay after each merge.
    static constexpr int kept = 5;

    static const QString &prefix();

    struct Saved {
        std::optional<QString> path;
        QString failure; // the system's reason when no copy was written
    };

    // Writes `text` into `folder` as "<base>.json" (a copy made earlier in the same minute
    // keeps its own name: "<base>-2.json" and so on), then removes all but the newest
    // copies. Never fails: the merge decides whether it goes on without the copy.
    static Saved save(const QString &folder, const QString &base, const QByteArray &text);

    // The names of the copies that stay, given the names in the folder: the newest `kept`
    // copies, newest first.
    static QStringList toKeep(const QStringList &names);
};

} // namespace peld
