#pragma once

// What the application announced to assistive technology (its alert events) from the
// moment the spy was made: the counts of announcements each widget keeps.

#include "ui/accessibility/announce.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace peld::test {

class AlertSpy {
public:
    AlertSpy() = default;

    // Whether `widget` announced something since the spy was made.
    bool alerted(QWidget *widget)
    {
        if (!widget)
            return false;
        const int now = announcementsOf(widget);
        const auto known = before_.constFind(widget);
        return now > (known == before_.constEnd() ? 0 : *known);
    }
    // Starts counting `widget` from now (widgets not watched count from zero).
    void watch(QWidget *widget) { before_.insert(widget, announcementsOf(widget)); }

private:
    QHash<const QWidget *, int> before_;
};

} // namespace peld::test
