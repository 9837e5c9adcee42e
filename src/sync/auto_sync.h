#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace peld {

// Sync with the signed-in cloud drives after each unlock. An observable value:
// changed() is announced whenever its status changes.
class AutoSync : public QObject {
    Q_OBJECT

public:
    ~AutoSync() override = default;

    // The automatic sync the application runs on; absent until one is set.
    static AutoSync *instance();
    static void setInstance(AutoSync *autoSync);

    // Called without waiting after every unlock; does nothing unless switched on and
    // due. Its outcome goes to the status line only.
    virtual void runOnUnlock() = 0;
    // "d/M/yyyy HH:mm - <message>" of the last attempt; absent at start and after an erase.
    virtual std::optional<QString> statusText() const = 0;
    // Forgets the last attempt and the status line (after the erase of everything).
    virtual void resetInMemory() = 0;

Q_SIGNALS:
    void changed();

protected:
    explicit AutoSync(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace peld
