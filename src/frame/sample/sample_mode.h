#pragma once

#include <QObject>

namespace peld {

// Whether the sample mode is open: the screens read it and then hide everything that
// touches the owner's real data (sync, notifications, backups, the lock's extras,
// reference-list editing and deleting all data). Start-up makes the one flag; the sample
// session sets it and the screens get it through their services.
class SampleMode : public QObject {
    Q_OBJECT

public:
    SampleMode() = default;

    bool active() const { return active_; }
    // Announces only a real change.
    void setActive(bool active);

Q_SIGNALS:
    void changed(bool active);

private:
    bool active_ = false;
};

} // namespace peld
