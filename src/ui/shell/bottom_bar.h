#pragma once

#include "ui/shell/shell_navigation.h"

namespace peld {

// The shell's navigation on narrow windows: a strip in the app bar's colour, 56 high,
// holding the destinations in five equal cells.
class BottomBar : public ShellNavigation {
    Q_OBJECT

public:
    static constexpr int contentHeight = 56;

    explicit BottomBar(const QList<ShellDestination> &destinations, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace peld
