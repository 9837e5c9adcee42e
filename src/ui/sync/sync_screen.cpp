#include "ui/sync/sync_screen.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "platform/file_picker.h"
#include "platform/save_location_picker.h"
#include "sync/file_access_error.h"
#include "sync/sync_service.h"
#include "sync/sync_texts.h"
#include "ui/accessibility/announce.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/icons.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/progress_ring.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/sync/cloud_card.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

namespace {

const QString syncFileKind = QStringLiteral("peld");

QFrame *card(QLabel *&label)
{
    auto *frame = new QFrame;
    setRole(frame, "card");
    auto *layout = new QVBoxLayout(frame);
    setMargins(layout, Spacing::l, Spacing::m);
    label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(label);
    return frame;
}

} // namespace

SyncScreen::SyncScreen(SyncService &service, Pickers pickers, QWidget *parent)
    : SyncScreen(service, pickers, Options{}, parent)
{
}

SyncScreen::SyncScreen(SyncService &service, Pickers pickers, Options options, QWidget *parent)
    : QWidget(parent), service_(service), pickers_(pickers), options_(options)
{
    setObjectName(QStringLiteral("syncScreen"));

    QVBoxLayout *layout = underAppBar(this, new AppBar(tr("Sync between devices")));
    CentredColumn body = makeCentredColumn(640);
    layout->addWidget(body.scrollArea, 1);
    body.column->setSpacing(Spacing::gap::items);

    addCloudArea(body.column);
    addManualSync(body.column);
    addOutcome(body.column);
    body.column->addStretch(1);

    redraw();
}

void SyncScreen::addCloudArea(QVBoxLayout *column)
{
    auto *cloudArea = new QWidget;
    cloudArea->setObjectName(QStringLiteral("cloudCards"));
    cloudCards_ = new QVBoxLayout(cloudArea);
    noMargins(cloudCards_);
    cloudCards_->setSpacing(Spacing::gap::items);
    column->addWidget(cloudArea);
    addCloudCards();
}

void SyncScreen::addManualSync(QVBoxLayout *column)
{
    QLabel *heading = paragraph(tr("Manual sync file"), "heading");
    heading->setObjectName(QStringLiteral("manualHeading"));
    column->addWidget(heading);
    const QList<QLabel *> intro{
        paragraph(tr("Move your data between devices using a sync file. Export on one device, then import (merge) it "
                     "on the other. Do this in both directions to bring the two fully in step. Nothing is lost: "
                     "records are only added, or replaced by a newer edit.")),
        paragraph(tr("Included: vehicles, services, fuel/charging, breakdown covers, photos and "
                     "documents. The file grows with your photos and documents, so it can be large."),
                  "small"),
        paragraph(tr("The file is not encrypted - it contains your vehicle details, membership "
                     "numbers and documents, so keep it somewhere private."),
                  "small")};
    QStringList introText;
    for (QLabel *part : intro) {
        column->addWidget(part);
        introText << part->text();
    }

    exportButton_ = new QPushButton(tr("Export sync file"));
    exportButton_->setObjectName(QStringLiteral("exportSyncFile"));
    // The first control under the intro: it is heard with it.
    exportButton_->setAccessibleDescription(introText.join(u' '));
    setVariant(exportButton_, "filled");
    importButton_ = new QPushButton(tr("Import and merge sync file"));
    importButton_->setObjectName(QStringLiteral("importSyncFile"));
    setVariant(importButton_, "outlined");
    // The icons take the colour of their button's text, in either display mode.
    followTheme(exportButton_, [this] {
        exportButton_->setIcon(materialIcon(QStringLiteral("upload"), Theme::current().onPrimary, 18));
        importButton_->setIcon(materialIcon(QStringLiteral("download"), Theme::current().primary, 18));
    });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::gap::items);
    buttons->addWidget(exportButton_);
    buttons->addWidget(importButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The outcome is said with the keyboard still on the button that asked for it.
    keepFocusThroughWork(exportButton_);
    keepFocusThroughWork(importButton_);
    connect(exportButton_, &QPushButton::clicked, this, [this] { exportFile(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { importFile(); });
}

void SyncScreen::addOutcome(QVBoxLayout *column)
{
    spinner_ = new ProgressRing(32);
    spinner_->setObjectName(QStringLiteral("syncSpinner"));
    column->addWidget(spinner_, 0, Qt::AlignHCenter);

    statusCard_ = card(statusLabel_);
    statusCard_->setObjectName(QStringLiteral("statusCard"));
    statusLabel_->setObjectName(QStringLiteral("statusText"));
    // The outcome is read out as it is; the card says what it is about.
    statusLabel_->setAccessibleDescription(tr("Sync status"));
    column->addWidget(statusCard_);

    detailsCard_ = new QFrame;
    detailsCard_->setObjectName(QStringLiteral("detailsCard"));
    setRole(detailsCard_, "card");
    auto *details = new QVBoxLayout(detailsCard_);
    setMargins(details, Spacing::l, Spacing::m);
    details->setSpacing(Spacing::gap::lines);
    QLabel *detailsHeading = paragraph(tr("Details"), "title");
    details->addWidget(detailsHeading);
    detailsLabel_ = selectableParagraph(QString());
    detailsLabel_->setObjectName(QStringLiteral("detailsText"));
    details->addWidget(detailsLabel_);
    backupLabel_ = selectableParagraph(QString(), "small");
    backupLabel_->setObjectName(QStringLiteral("backupText"));
    details->addWidget(backupLabel_);
    column->addWidget(detailsCard_);
}

SyncScreen::~SyncScreen() = default;

void SyncScreen::addCloudCards()
{
    if (!options_.oneDrive && !options_.googleDrive)
        return;
    if (options_.oneDrive) {
        oneDriveCard_ = new CloudCard(
            *options_.oneDrive,
            {QStringLiteral("cloud_sync"),
             tr("Keeps this device in step with your other devices through your personal OneDrive. PELD can only see "
                "its own folder (Apps/PELD), nothing else in your OneDrive. After the first sync, only new or changed "
                "items are sent."),
             tr("Sign in with the personal Microsoft account that owns the OneDrive you want to use, and approve the "
                "request.")},
            pickers_.clipboard);
        oneDriveCard_->setObjectName(QStringLiteral("oneDriveCard"));
        cloudCards_->addWidget(oneDriveCard_);
    }
    if (options_.googleDrive) {
        googleDriveCard_ = new CloudCard(
            *options_.googleDrive,
            {QStringLiteral("add_to_drive"),
             tr("The same sync through Google Drive. PELD keeps its files in a folder called \"PELD Sync\" in your My "
                "Drive. PELD can only see what it created itself, nothing else in your Drive. Please do not rename, "
                "move or delete that folder. It counts towards your Google storage. You can use OneDrive, Google Drive "
                "or both."),
             tr("Sign in with the Google account you want to use, and approve the request.")},
            pickers_.clipboard);
        googleDriveCard_->setObjectName(QStringLiteral("googleDriveCard"));
        cloudCards_->addWidget(googleDriveCard_);
    }
}

void SyncScreen::setBusy(bool busy)
{
    busy_ = busy;
    redraw();
}

void SyncScreen::redraw()
{
    exportButton_->setEnabled(!busy_);
    importButton_->setEnabled(!busy_);
    spinner_->setVisible(busy_);
    statusCard_->setVisible(statusText_.has_value());
    const QString status = statusText_.value_or(QString());
    const bool newOutcome = status != statusLabel_->text() && !status.isEmpty();
    statusLabel_->setText(status);
    // An outcome that comes while the owner looks elsewhere on the screen is read out.
    if (newOutcome)
        announce(statusLabel_);
    detailsCard_->setVisible(lastSummary_.has_value());
    if (lastSummary_) {
        detailsLabel_->setText(sync_texts::summaryLines(*lastSummary_).join(u'\n'));
        backupLabel_->setVisible(lastSummary_->backupPath.has_value());
        backupLabel_->setText(tr("Safety backup: ") + lastSummary_->backupPath.value_or(QString()));
    }
}

QCoro::Task<void> SyncScreen::exportFile()
{
    if (busy_)
        co_return;
    const LifeGuard alive = guardedBy(this);
    statusText_.reset();
    lastSummary_.reset();
    setBusy(true);
    QString status;
    try {
        const std::optional<QString> path = co_await pickers_.save.chooseSaveLocation(
            this, {service_.suggestedFileName(), QStringLiteral("PELD sync"), syncFileKind});
        if (!path) {
            status = tr("Export cancelled.");
        } else {
            SyncService &service = service_;
            const BundleExportResult result = co_await service.buildBundle(*path);
            status = tr("Sync file saved to ") + *path + u'\n' + u'(' + sync_texts::describeExport(result) + u')';
        }
    } catch (const std::exception &e) {
        status = tr("Export failed: ") + errorText(e);
    }
    if (!alive)
        co_return;
    statusText_ = status;
    setBusy(false);
}

QCoro::Task<void> SyncScreen::importFile()
{
    if (busy_)
        co_return;
    const LifeGuard alive = guardedBy(this);
    std::optional<QString> path;
    try {
        const QStringList chosen = co_await pickers_.open.pickFiles(
            this, {tr("Import and merge sync file"), {QStringLiteral("PELD sync file (*.peld *.json)")}, false,
                   syncFileKind});
        if (!chosen.isEmpty())
            path = chosen.first();
    } catch (const std::exception &e) {
        if (alive) {
            statusText_ = tr("Could not open the file picker: ") + errorText(e);
            redraw();
        }
        co_return;
    }
    if (!path || !alive)
        co_return;
    const QString name = QFileInfo(*path).fileName();
    const bool merge = co_await questionDialog(
        this, tr("Merge this file?"),
        tr("Records in \"%1\" will be merged into this device: new ones are added and, where both have the same "
           "record, the most recently edited version wins. A backup of this device's data is saved first.")
            .arg(name),
        tr("Merge"), tr("Cancel"));
    if (!merge || !alive || busy_)
        co_return;

    statusText_.reset();
    lastSummary_.reset();
    setBusy(true);
    std::optional<SyncSummary> summary;
    QString status;
    std::optional<QString> noSafetyCopy;
    SyncService &service = service_;
    const auto mergeOnce = [&service, &summary, &status, &noSafetyCopy, path = *path](
                               SyncService::SafetyCopy safetyCopy) -> QCoro::Task<void> {
        try {
            summary = co_await service.mergeFromFile(path, safetyCopy);
            status = sync_texts::mergedText(*summary);
        } catch (const SafetyCopyFailed &e) {
            noSafetyCopy = e.message();
        } catch (const SyncError &e) {
            status = e.message();
        } catch (const std::exception &e) {
            status = tr("Merge failed: ") + errorText(e);
        }
    };
    co_await mergeOnce(SyncService::SafetyCopy::required);
    if (noSafetyCopy && alive) {
        // Nothing is merged yet: the owner decides whether to go on without the backup.
        const bool anyway = co_await questionDialog(
            this, tr("Merge without a safety copy?"),
            *noSafetyCopy + QLatin1Char(' ') + tr("Nothing has been merged yet."), tr("Merge without a safety copy"),
            tr("Cancel"));
        if (anyway && alive)
            co_await mergeOnce(SyncService::SafetyCopy::optional);
        else
            status = tr("Nothing was merged.");
    }
    if (!alive)
        co_return;
    statusText_ = status;
    lastSummary_ = summary;
    setBusy(false);
}

} // namespace peld
