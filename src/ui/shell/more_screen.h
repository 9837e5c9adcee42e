#pragma once

#include "ui/services/shell_services.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace peld {

class AppBar;
class ListRow;

// The shell's fifth destination: the screens without a destination of their own. Each
// entry pushes its screen onto the window's screen stack, over the whole shell.
class MoreScreen : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        QString iconName;
        QString title;
        QString subtitle;
        std::function<QWidget *()> open;
    };

    MoreScreen(const ShellServices &services, LockAction onLock, QWidget *parent = nullptr);

    QList<ListRow *> rows() const { return rows_; }
    AppBar *appBar() const { return appBar_; }

private:
    static QList<Entry> makeEntries(const ShellServices &services, const LockAction &onLock);
    void openEntry(int index);

    ShellServices services_;
    LockAction onLock_;
    QList<Entry> entries_;
    QList<ListRow *> rows_;
    AppBar *appBar_;
};

} // namespace peld
