#pragma once

#include "sync/sync_summary.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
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
class LastFolders;
class ProgressRing;
class SaveLocationPicker;
class SyncService;

// "Sync between devices": the places of the cloud cards, then the manual sync file: export
// a bundle to a place the owner picks, or import and merge one (or a bare sync document)
// from another device. Every outcome ends as one sentence in the status card.
class SyncScreen : public QWidget {
    Q_OBJECT

public:
    struct Options {
        SaveLocationPicker *savePicker = nullptr; // the platform's save dialog when absent
        FilePicker *openPicker = nullptr;         // the platform's open dialog when absent
        // The cloud drives, each shown as a card when present.
        CloudSyncService *oneDrive = nullptr;
        CloudSyncService *googleDrive = nullptr;
        Clipboard *clipboard = nullptr; // the system clipboard when absent
        // Where the platform's dialogs start, when they are used; the documents folder
        // when absent.
        LastFolders *lastFolders = nullptr;
    };

    explicit SyncScreen(SyncService &service, QWidget *parent = nullptr);
    SyncScreen(SyncService &service, Options options, QWidget *parent = nullptr);
    ~SyncScreen() override;

    CloudCard *oneDriveCard() const { return oneDriveCard_; }
    CloudCard *googleDriveCard() const { return googleDriveCard_; }

    bool isBusy() const { return busy_; }
    std::optional<QString> statusText() const { return statusText_; }
    const std::optional<SyncSummary> &lastSummary() const { return lastSummary_; }

    QCoro::Task<void> exportFile();
    QCoro::Task<void> importFile();

private:
    // The system's file dialogs, where no picker was given.
    void usePlatformPickers();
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
    Options options_;
    bool busy_ = false;
    std::optional<QString> statusText_;
    std::optional<SyncSummary> lastSummary_;

    std::unique_ptr<Clipboard> ownClipboard_;
    std::unique_ptr<SaveLocationPicker> ownSavePicker_;
    std::unique_ptr<FilePicker> ownOpenPicker_;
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
