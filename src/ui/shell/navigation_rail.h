#pragma once

#include "ui/shell/shell_navigation.h"

namespace peld {

// The shell's navigation on wide windows: a column at the left in the theme's rail
// colours, every label always shown.
class NavigationRail : public ShellNavigation {
    Q_OBJECT

public:
    static constexpr int railWidth = 80;

    explicit NavigationRail(const QList<ShellDestination> &destinations, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace peld
