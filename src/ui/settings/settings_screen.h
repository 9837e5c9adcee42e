#pragma once

#include "ui/common/open_address.h"
#include "ui/services/shell_services.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QWidget>

class QLabel;

namespace peld {

class AppBar;
class ListRow;

// The Settings destination: one scrolling list of rows leading to the preferences, the
// feedback mail, the lock's recovery code, the reference lists, sync, the storage places
// on disk, deleting all data, the user guide, the release notes and the version. The
// rows about the owner's real data are left out while the sample mode is open when the
// screen is built.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    struct Options {
        // The full paths of the photo and document folders.
        QString photoFolder;
        QString documentFolder;
        OpenAddress openAddress; // the platform's opener unless given
    };

    SettingsScreen(const ShellServices &services, LockAction onLock, EraseAllAction onEraseAll,
                   QWidget *parent = nullptr);
    SettingsScreen(const ShellServices &services, LockAction onLock, EraseAllAction onEraseAll, Options options,
                   QWidget *parent = nullptr);

    // The rows in order: list rows, then the recovery-code row, the version row and the
    // maker's line by their object names ("recoveryCode", "versionTile", "makerLine").
    const QList<QWidget *> &rows() const { return rows_; }
    ListRow *row(const QString &title) const;
    AppBar *appBar() const { return appBar_; }
    QLabel *makerLine() const { return makerLine_; }

    // Opens an https address in the browser; any other address, or a browser that does
    // not take it, gives the notice "Could not open the link. The address is <address>".
    void openWebAddress(const QString &address);
    // The delete-all flow: ask, then hand the answer to the erase; the future finishes
    // when the flow has ended.
    QFuture<void> deleteAll();

private:
    // Log out, preferences, the sample note, feedback and the recovery code.
    void addAccountRows(bool sample, const std::function<void()> &lock);
    // The owner's own entries of the drop-downs, and the vehicle lookup.
    void addListRows(bool sample);
    // Sync, where the records are kept, and deleting them all (none in the sample).
    void addDataRows(bool sample);
    // The guide, the release notes, the version and the maker.
    void addAboutRows();
    ListRow *addRow(const QString &icon, const QString &title, const QString &subtitle, int mark,
                    std::function<void()> onTap = {});
    void push(QWidget *screen);

    ShellServices services_;
    LockAction onLock_;
    EraseAllAction onEraseAll_;
    Options options_;
    QList<QWidget *> rows_;
    AppBar *appBar_;
    QLabel *makerLine_ = nullptr;
};

} // namespace peld
