#pragma once

#include "core/app_paths.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLockFile;

namespace peld {

// Keeps a second PELD away from the data folders of a running one: one lock file in the
// application-support folder and one in the documents folder, taken before the first
// step of start-up and held for the life of the process. A lock left by a process that
// has died is taken over. While held, a local socket lets a second start ask the running
// instance to bring its window forward.
class InstanceLock : public QObject {
    Q_OBJECT

public:
    enum class Outcome { acquired, heldElsewhere, failed };

    explicit InstanceLock(const AppPaths &paths, QObject *parent = nullptr);
    ~InstanceLock() override;

    // Takes both locks, or none. On `failed`, `errorText` says why.
    Outcome acquire();
    bool isHeld() const { return held_; }
    const QString &errorText() const { return error_; }

    // While held: calls `onRaise` whenever a second start asks for the window.
    void listenForRaise(std::function<void()> onRaise);
    // Asks the instance holding the locks of `paths` to bring its window forward; true when
    // it was reached.
    static bool askToRaise(const AppPaths &paths);

    // Whether a live process other than this one holds the locks of `paths`.
    static bool heldByAnotherProcess(const AppPaths &paths);

    static QStringList lockFiles(const AppPaths &paths);
    // "The disk that holds <folder> is full: ...", the sentence of a start that finds no
    // room on the disk of `folder`.
    static QString diskFullText(const QString &folder);

private:
    static QString socketName(const AppPaths &paths);

    AppPaths paths_;
    std::vector<std::unique_ptr<QLockFile>> locks_;
    QLocalServer *server_ = nullptr;
    bool held_ = false;
    QString error_;
};

} // namespace peld
