#pragma once

#include "sync/sync_summary.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace peld {

class Clipboard;
class CloudCard;
class CloudSyncService;
class FilePicker;
class ProgressRing;
class SaveLocationPicker;
class SyncService;

// "Sync between devices": the places of the cloud cards, then the manual sync file: export
// a bundle to a place the owner picks, or import and merge one (or a bare sync document)
// from another device. Every outcome ends as one sentence in the status card.
class SyncScreen : public QWidget {
    Q_OBJECT

public:
    // What the screen asks the owner through: where a sync file goes, which one comes
    // in, and the clipboard a sign-in code is copied to.
    struct Pickers {
        SaveLocationPicker &save;
        FilePicker &open;
        Clipboard &clipboard;
    };
    struct Options {
        // The cloud drives, each shown as a card when present.
        CloudSyncService *oneDrive = nullptr;
        CloudSyncService *googleDrive = nullptr;
    };

    SyncScreen(SyncService &service, Pickers pickers, QWidget *parent = nullptr);
    SyncScreen(SyncService &service, Pickers pickers, Options options, QWidget *parent = nullptr);
    ~SyncScreen() override;

    CloudCard *oneDriveCard() const { return oneDriveCard_; }
    CloudCard *googleDriveCard() const { return googleDriveCard_; }

    bool isBusy() const { return busy_; }
    std::optional<QString> statusText() const { return statusText_; }
    const std::optional<SyncSummary> &lastSummary() const { return lastSummary_; }

    QCoro::Task<void> exportFile();
    QCoro::Task<void> importFile();

private:
    // A card for each cloud drive.
    void addCloudArea(QVBoxLayout *column);
    // The sync file: what it holds, export and import.
    void addManualSync(QVBoxLayout *column);
    // The ring while a run goes, then its outcome and details.
    void addOutcome(QVBoxLayout *column);
    void addCloudCards();
    void setBusy(bool busy);
    void redraw();

    SyncService &service_;
    Pickers pickers_;
    Options options_;
    bool busy_ = false;
    std::optional<QString> statusText_;
    std::optional<SyncSummary> lastSummary_;

    QVBoxLayout *cloudCards_;
    CloudCard *oneDriveCard_ = nullptr;
    CloudCard *googleDriveCard_ = nullptr;
    QPushButton *exportButton_;
    QPushButton *importButton_;
    ProgressRing *spinner_;
    QFrame *statusCard_;
    QLabel *statusLabel_;
    QFrame *detailsCard_;
    QLabel *detailsLabel_;
    QLabel *backupLabel_;
};

} // namespace peld
