#pragma once

#include "ui/shell/shell_navigation.h"
#include "ui/services/shell_services.h"

#include <QWidget>

class QStackedWidget;

namespace peld {

class BottomBar;
class NavigationRail;

// What the unlocked application (and the sample mode) shows: five destinations, each
// screen built once and kept while another is shown, reached through a side rail on
// windows at least 600 wide and the bottom bar on narrower ones.
class AppShell : public QWidget {
    Q_OBJECT

public:
    static constexpr int railMinimumWidth = 600;
    enum Destination { vehicles, reminders, reports, settings, more };

    AppShell(const ShellServices &services, LockAction onLock, EraseAllAction onEraseAll,
             QWidget *parent = nullptr);

    // "Vehicles", "Reminders", "Reports", "Settings", "More" with their icons.
    static QList<ShellDestination> destinations();

    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int index);
    // What the owner's choice of a destination does: shows it and puts the keyboard focus
    // into it.
    void choose(int index);

    QWidget *screen(int index) const;
    QWidget *currentScreen() const;
    NavigationRail *rail() const { return rail_; }
    BottomBar *bottomBar() const { return bar_; }
    bool showsRail() const { return usesRail_; }
    const ShellServices &services() const { return services_; }
    // As narrow as the bottom-bar layout, whichever is shown: below the rail's width the
    // shell takes the bar, so the window narrows the same whether the shell is on top or
    // under a pushed screen (where it keeps the layout of its last width).
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectedIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeNavigation();

    ShellServices services_;
    LockAction onLock_;
    EraseAllAction onEraseAll_;
    int selectedIndex_ = vehicles;
    bool usesRail_ = false;
    QStackedWidget *pages_;
    NavigationRail *rail_;
    BottomBar *bar_;
};

} // namespace peld
