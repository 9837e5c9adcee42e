#pragma once

#include <QCoroTask>
#include <QDate>
#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace peld {

// The window start-up shows instead of the application when the database cannot be
// opened or upgraded. It needs no password (no records can be read): it says what
// happened, shows the error and the safety copy made just before the upgrade, if any,
// and can put that copy back. Nothing else runs in the process.
class UpgradeFailedApp : public QWidget {
    Q_OBJECT

public:
    // Puts a safety copy back over the live database file.
    using RestoreAction = std::function<QFuture<void>(const QString &backup)>;

    // `restore` puts the copy back (start-up hands in its DbSafety's restore). With
    // `earlierCopyMadeOn`, `backup` is not this start's copy but one made on that day at an
    // earlier upgrade (offered for a damaged file when this start made none).
    UpgradeFailedApp(QString error, std::optional<QString> backup, RestoreAction restore,
                     std::optional<QDate> earlierCopyMadeOn = std::nullopt, QWidget *parent = nullptr);

    // The light theme seeded from the brand teal that this window uses.
    static void applyOwnTheme();

    const std::optional<QString> &backup() const { return backup_; }
    QPushButton *restoreButton() const { return restoreButton_; }
    // The outcome of the last restore, empty before the first.
    QString message() const;
    bool isBusy() const { return busy_; }

private:
    void restore();

    QString error_;
    std::optional<QString> backup_;
    RestoreAction restoreAction_;
    bool busy_ = false;
    QPushButton *restoreButton_ = nullptr;
    QLabel *message_;
};

} // namespace peld
