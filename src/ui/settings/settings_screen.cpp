#include "ui/settings/settings_screen.h"

#include "core/bound_task.h"
#include "core/clock.h"
#include "core/errors.h"
#include "frame/preferences/app_preferences.h"
#include "frame/sample/sample_mode.h"
#include "frame/about/settings_links.h"
#include "platform/web_address_policy.h"
#include "core/task_future.h"
#include "store/db_safety.h"
#include "ui/common/link_label.h"
#include "ui/common/app_bar.h"
#include "ui/common/busy_dialog.h"
#include "ui/sync/sync_screen.h"
#include "ui/common/centred_column.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/list_row.h"
#include "ui/common/notice_host.h"
#include "ui/common/screen_stack.h"
#include "ui/common/theme.h"
#include "ui/settings/delete_all_dialog.h"
#include "ui/settings/feedback_screen.h"
#include "ui/settings/preferences_screen.h"
#include "ui/lock/recovery_code_tile.h"
#include "ui/settings/release_notes_screen.h"
#include "ui/settings/third_party_notices_screen.h"
#include "ui/settings/version_tile.h"
#include "ui/settings/type_list_screen.h"
#include "ui/settings/vehicle_makes_screen.h"
#include "ui/common/spacing.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

namespace {

QString logOutText(const AutoLockSetting &autoLock)
{
    return QObject::tr("You are also logged out after %1 in the background").arg(autoLockLabel(autoLock.minutes()));
}

// The marks at the end of a row, as addRow takes them.
constexpr int chevron = int(ListRow::Mark::chevron);
constexpr int none = int(ListRow::Mark::none);

} // namespace

SettingsScreen::SettingsScreen(const ShellServices &services, LockAction onLock, EraseAllAction onEraseAll,
                               QWidget *parent)
    : SettingsScreen(services, std::move(onLock), std::move(onEraseAll), Options{}, parent)
{
}

SettingsScreen::SettingsScreen(const ShellServices &services, LockAction onLock, EraseAllAction onEraseAll,
                               Options options, QWidget *parent)
    : QWidget(parent), services_(services), onLock_(std::move(onLock)), onEraseAll_(std::move(onEraseAll)),
      options_(std::move(options)), appBar_(new AppBar(tr("Settings")))
{
    setObjectName(QStringLiteral("settingsScreen"));
    if (!options_.openAddress)
        options_.openAddress = openWithPlatform;
    const bool sample = services_.sampleMode().active();
    const auto lock = [this] {
        if (onLock_)
            onLock_();
    };

    QToolButton *logOut = appBar_->addActionButton(QStringLiteral("logout"), tr("Log out"));
    logOut->setObjectName(QStringLiteral("logOut"));
    // The "Log out" row right below does the same: one Tab stop for it, not two in a row.
    logOut->setFocusPolicy(Qt::NoFocus);
    connect(logOut, &QToolButton::clicked, this, lock);

    addAccountRows(sample, lock);
    addListRows(sample);
    addDataRows(sample);
    addAboutRows();

    const CentredColumn body = makeCentredColumn(700, Spacing::padding::none);
    body.column->setSpacing(Spacing::gap::none);
    for (int i = 0; i < rows_.size(); ++i) {
        body.column->addWidget(rows_.at(i));
        if (i < rows_.size() - 2)
            body.column->addWidget(makeDivider());
    }
    body.column->addStretch();

    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(body.scrollArea, 1);
}

void SettingsScreen::addAccountRows(bool sample, const std::function<void()> &lock)
{
    const AutoLockSetting &autoLock = services_.preferences().autoLock;
    ListRow *logOutRow = addRow(QStringLiteral("logout"), tr("Log out"), logOutText(autoLock), none, lock);
    logOutRow->setObjectName(QStringLiteral("logOutRow"));
    neverFocusOnEntry(logOutRow);
    connect(&autoLock, &PreferenceObject::changed, logOutRow,
            [logOutRow, &autoLock] { logOutRow->setSubtitle(logOutText(autoLock)); });

    addRow(QStringLiteral("tune"), tr("Preferences"), tr("User configuration"), chevron,
           [this] { push(new PreferencesScreen(services_)); });
    if (sample) {
        addRow(QStringLiteral("explore"), tr("Sample data"),
               tr("The records shown here are made up. Sync, notifications, backups and deleting all data are "
                  "switched off, and everything here is deleted when you leave the sample."),
               none)
            ->setTappable(false);
    }
    addRow(QStringLiteral("feedback"), tr("Request a feature / report an issue"),
           tr("Opens an email to the developer for you to send"), chevron,
           [this] { push(new FeedbackScreen(services_.clock(), options_.openAddress)); });
    if (!sample && services_.lock) {
        auto *recovery = new RecoveryCodeTile(services_.lock->auth());
        recovery->setObjectName(QStringLiteral("recoveryCode"));
        rows_.append(recovery);
    }
}

void SettingsScreen::addListRows(bool sample)
{
    if (!sample) {
        addRow(QStringLiteral("category"), tr("Vehicle types"), tr("Add your own entries to the Type drop-down"),
               chevron, [this] {
                   push(new VehicleTypesScreen(services_.vehicleTypeService(), services_.repository()));
               });
        addRow(QStringLiteral("factory"), tr("Vehicle manufacturers"), tr("Add your own makes to the Make list"),
               chevron, [this] {
                   push(new VehicleMakesScreen(services_.vehicleMakeService(), services_.vehicleTypeService()));
               });
        addRow(QStringLiteral("local_parking"), tr("Location types"),
               tr("Add your own entries to the Location type drop-down"), chevron, [this] {
                   push(new LocationTypesScreen(services_.locationTypeService(), services_.repository()));
               });
    }
    addRow(QStringLiteral("search"), tr("Vehicle lookup - for future version"),
           tr("Not available yet. It will fill in vehicle details from a registration."), none)
        ->setEnabled(false);
}

void SettingsScreen::addDataRows(bool sample)
{
    if (sample)
        return;
    ListRow *syncRow = addRow(QStringLiteral("sync"), tr("Sync between devices"),
                              tr("Export or merge a sync file (PC and phone)"), chevron, [this] {
                                  SyncScreen::Options sync;
                                  if (services_.cloud) {
                                      sync.oneDrive = &services_.cloud->oneDrive();
                                      sync.googleDrive = &services_.cloud->googleDrive();
                                  }
                                  const PlatformPickers &platform = services_.platform();
                                  push(new SyncScreen(services_.syncService(),
                                                      {platform.saveLocationPicker(), platform.filePicker(),
                                                       platform.clipboard()},
                                                      sync));
                              });
    syncRow->setObjectName(QStringLiteral("syncBetweenDevices"));
    const DbSafety &safety = services_.dbSafety();
    const QString databaseLine = databaseLineText(safety.databasePath(), safety.backupsDirectory());
    const QList<std::pair<QString, std::pair<QString, QString>>> places = {
        {QStringLiteral("photo_library"), {tr("Photo storage folder"), options_.photoFolder}},
        {QStringLiteral("folder"), {tr("Document storage folder"), options_.documentFolder}},
        {QStringLiteral("storage"),
         {tr("Database and safety copies"), databaseLine}},
    };
    for (const auto &[icon, texts] : places) {
        ListRow *place = addRow(icon, texts.first, texts.second, none);
        place->setTappable(false);
        place->setSubtitleSelectable(true);
    }
    ListRow *deleteAllRow = addRow(QStringLiteral("delete"), tr("Delete all data"),
                                   tr("Erase everything on this device and start again as new"), none,
                                   [this] { deleteAll(); });
    deleteAllRow->setDanger(true);
    neverFocusOnEntry(deleteAllRow);
}

void SettingsScreen::addAboutRows()
{
    addRow(QStringLiteral("menu_book"), tr("User guide"), tr("Opens the guide for PELD on the Orvelle website"),
           int(ListRow::Mark::openInNew), [this] { openWebAddress(userGuideUri()); });
    addRow(QStringLiteral("history"), tr("Release notes"), tr("Every version of PELD, newest first, with its build date"),
           chevron, [this] { push(new ReleaseNotesScreen); });
    addRow(QStringLiteral("description"), tr("Third-party notices"),
           tr("The parts of others that PELD carries, and their licences"), chevron,
           [this] { push(new ThirdPartyNoticesScreen); });
    rows_.append(new VersionTile(services_.clock()));

    makerLine_ = new LinkLabel(QStringLiteral("<a href=\"%1\">Orvelle 2026</a>").arg(orvelleWebsiteUri().toHtmlEscaped()));
    makerLine_->setObjectName(QStringLiteral("makerLine"));
    makerLine_->setAccessibleName(tr("Orvelle 2026, link"));
    setRole(makerLine_, "link");
    makerLine_->setContentsMargins(Spacing::padding::indent, Spacing::s, Spacing::padding::page,
                                   Spacing::padding::page);
    connect(makerLine_, &QLabel::linkActivated, this, [this] { openWebAddress(orvelleWebsiteUri()); });
    rows_.append(makerLine_);
}

ListRow *SettingsScreen::addRow(const QString &icon, const QString &title, const QString &subtitle, int mark,
                                std::function<void()> onTap)
{
    auto *row = new ListRow(icon, title, subtitle, ListRow::Mark(mark));
    if (onTap)
        connect(row, &ListRow::clicked, this, std::move(onTap));
    rows_.append(row);
    return row;
}

ListRow *SettingsScreen::row(const QString &title) const
{
    for (QWidget *w : rows_) {
        if (auto *r = qobject_cast<ListRow *>(w); r && r->title() == title)
            return r;
    }
    return nullptr;
}

void SettingsScreen::push(QWidget *screen)
{
    if (ScreenStack *stack = ScreenStack::of(this))
        stack->push(screen);
    else
        delete screen;
}

void SettingsScreen::openWebAddress(const QString &address)
{
    const QPointer<QWidget> noticeArea = window();
    bool opened = false;
    try {
        opened = isSafeWebAddress(address, PlainHttp::Never) && options_.openAddress(QUrl(address, QUrl::StrictMode));
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened && noticeArea)
        showNotice(noticeArea, tr("Could not open the link. The address is ") + address, NoticeKind::failure);
}

QFuture<void> SettingsScreen::deleteAll()
{
    const OnceAnswer<void> ended;
    bindResult(this, DeleteAllDialog::ask(this, cloudDrives(services_)), [this, ended](std::optional<bool> deleteCloud) {
        if (!deleteCloud || !onEraseAll_) {
            ended.answer();
            return;
        }
        const QPointer<BusyDialog> busy = BusyDialog::showOver(this, tr("Deleting... please wait"));
        const bool cloud = *deleteCloud;
        bindResult(
            this, onEraseAll_(cloud),
            [ended] {
                // The erase ends by locking, which closes this screen and the busy dialog.
                ended.answer();
            },
            [this, busy, cloud, ended](const std::exception &e) {
                if (busy)
                    busy->finish();
                showNotice(this, (cloud ? tr("Not deleted: could not remove the cloud copy, and nothing was erased "
                                             "on this device. ")
                                        : tr("Could not delete everything: "))
                                     + errorText(e),
                           NoticeKind::failure);
                ended.answer();
            });
    });
    return ended.future();
}

} // namespace peld
