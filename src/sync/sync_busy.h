#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace peld {

// The one flag that keeps the application's syncs apart: a merge or export of a sync
// file, a cloud run, the removal of the cloud copies and the erase of everything each hold
// it while they run. It is held through a Guard, which lets it go when it ends on any path.
class SyncBusy : public QObject {
    Q_OBJECT

public:
    // The refusal of work that finds the flag held.
    static QString refusalText();

    class Guard {
    public:
        Guard(Guard &&other) noexcept : flag_(std::exchange(other.flag_, nullptr)) {}
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { release(); }

        // Lets the flag go now; later calls do nothing.
        void release();

    private:
        friend class SyncBusy;
        explicit Guard(SyncBusy *flag) : flag_(flag) {}
        SyncBusy *flag_;
    };

    explicit SyncBusy(QObject *parent = nullptr) : QObject(parent) {}
    ~SyncBusy() override;

    bool isBusy() const { return busy_; }
    // The flag, or nothing when it is already held.
    std::optional<Guard> tryAcquire();
    // The flag; fails with a SyncError of `refusalText()` when it is already held.
    Guard acquire();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void set(bool busy);

    bool busy_ = false;
};

} // namespace peld
