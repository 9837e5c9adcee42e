#pragma once

#include <QObject>

namespace peld {

// Whether the sample mode is open: the screens read it and then hide everything that
// touches the owner's real data (sync, notifications, backups, the lock's extras,
// reference-list editing and deleting all data).
class SampleMode : public QObject {
    Q_OBJECT

public:
    // The process-wide flag.
    static SampleMode &instance();

    bool active() const { return active_; }
    // Announces only a real change.
    void setActive(bool active);

Q_SIGNALS:
    void changed(bool active);

private:
    SampleMode() = default;

    bool active_ = false;
};

} // namespace peld
