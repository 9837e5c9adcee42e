#include "ui/vehicles/vehicle_list_screen.h"

#include "core/bound_task.h"
#include "ui/accessibility/announce.h"
#include "ui/common/scroll_page.h"
#include "ui/common/keyboard_focus.h"

#include "frame/format/registration_format.h"
#include "frame/format/vehicle_icon.h"
#include "records/photo_service.h"
#include "ui/common/app_bar.h"
#include "ui/common/elided_label.h"
#include "ui/common/icons.h"
#include "ui/common/progress_ring.h"
#include "ui/common/record_text.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/common/vehicle_names.h"
#include "ui/kit/delete_and_land.h"
#include "ui/kit/floating_add_button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/row_widgets.h"
#include "ui/kit/saved_row_focus.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_edit_screen.h"
#include "ui/vehicles/photo_image.h"
#include "ui/vehicles/photo_image_cache.h"

#include <algorithm>

#include <QCheckBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace peld {

namespace {

QLabel *centredMessage()
{
    QLabel *label = paragraph(QString(), "secondary");
    label->setAlignment(Qt::AlignCenter);
    setMargins(label, Spacing::xl);
    return label;
}

} // namespace


VehicleListScreen::VehicleListScreen(const ShellServices &services, LockAction onLogOut, QWidget *parent)
    : QWidget(parent), services_(services), onLogOut_(std::move(onLogOut)), listPane_(new QWidget),
      appBar_(new AppBar(tr("Vehicles"))), bodyStack_(new QStackedWidget), message_(centredMessage()),
      rowsBox_(new QWidget), rowsLayout_(new QVBoxLayout(rowsBox_)),
      ownedOnly_(new QCheckBox(tr("Show only currently owned vehicles"))), divider_(new QFrame),
      detailStack_(new QStackedWidget), selectHint_(centredMessage())
{
    setObjectName(QStringLiteral("vehicleListScreen"));
    buildAppBarActions();
    buildBody();
    auto *bottom = new QFrame;
    buildOwnedOnlyBar(bottom);
    buildPanes(bottom);
    auto *addKey = new QShortcut(QKeySequence::New, this);
    addKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(addKey, &QShortcut::activated, this, &VehicleListScreen::addVehicle);

    watchVehicles();
    placePanes();
    rebuild();
}

void VehicleListScreen::buildAppBarActions()
{
    QToolButton *logOut = appBar_->addActionButton(QStringLiteral("logout"), tr("Log out"));
    logOut->setObjectName(QStringLiteral("logOut"));
    connect(logOut, &QToolButton::clicked, this, [this] {
        if (onLogOut_)
            onLogOut_();
    });
}

void VehicleListScreen::buildBody()
{
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(32), 0, Qt::AlignCenter);
    message_->setObjectName(QStringLiteral("vehicleListMessage"));
    packTight(rowsLayout_);
    rowsBox_->setObjectName(QStringLiteral("vehicleRows"));
    model_ = new RecordListModel<Entry>([](const Entry &entry) {
        return QStringLiteral("%1 %2").arg(entry.vehicle.make, entry.vehicle.model);
    }, this);
    // Room for the last row to scroll clear of the add button.
    rowsLayout_->addSpacing(Spacing::gap::addButtonRoom);
    rowsLayout_->addStretch();
    rowWidgets_ = new RowWidgets(model_, [this](int row) { return makeRow(row); }, rowsLayout_, this);
    // A row removed or moved to the top leaves another first.
    connect(rowWidgets_, &RowWidgets::completed, this, &VehicleListScreen::markDividers);
    savedRow_ = new SavedRowFocus(rowWidgets_, [this](const QString &vehicleId) -> QWidget * {
        VehicleRow *saved = row(vehicleId);
        return saved && saved->isVisible() ? saved : nullptr;
    }, this);
    bodyStack_->addWidget(loading);
    bodyStack_->addWidget(message_);
    bodyStack_->addWidget(scrollPage(rowsBox_));
}

void VehicleListScreen::buildOwnedOnlyBar(QFrame *bottom)
{
    bottom->setObjectName(QStringLiteral("ownedOnlyBar"));
    setRole(bottom, "card");
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(Spacing::padding::row);
    ownedOnly_->setObjectName(QStringLiteral("ownedOnly"));
    ownedOnly_->setChecked(true);
    // On a narrow window the line is cut rather than widening the screen.
    ownedOnly_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ownedOnly_->setToolTip(ownedOnly_->text());
    bottomLayout->addWidget(ownedOnly_);
    connect(ownedOnly_, &QCheckBox::toggled, this, [this](bool on) {
        ownedOnlyFlag_ = on;
        // A vehicle saved but filtered out does not take the keyboard when it comes into view later.
        savedRow_->forget();
        rebuild();
    });
}

void VehicleListScreen::buildPanes(QFrame *bottom)
{
    auto *bodyHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(bodyHolder);
    noMargins(holderLayout);
    holderLayout->addWidget(bodyStack_);
    addButton_ = new FloatingAddButton(tr("Add vehicle"), bodyHolder);
    addButton_->setObjectName(QStringLiteral("addVehicle"));
    connect(addButton_, &QToolButton::clicked, this, &VehicleListScreen::addVehicle);

    auto *listLayout = new QVBoxLayout(listPane_);
    packTight(listLayout);
    listLayout->addWidget(appBar_);
    listLayout->addWidget(bodyHolder, 1);
    listLayout->addWidget(bottom);

    setRole(divider_, "divider");
    divider_->setFixedWidth(1);
    selectHint_->setText(tr("Select a vehicle"));
    selectHint_->setObjectName(QStringLiteral("selectVehicle"));
    detailStack_->addWidget(selectHint_);

    auto *layout = new QHBoxLayout(this);
    packTight(layout);
    layout->addWidget(listPane_);
    layout->addWidget(divider_);
    layout->addWidget(detailStack_, 1);
}

void VehicleListScreen::watchVehicles()
{
    vehicles_ = services_.repository().watchVehicles(this);
    photos_ = services_.repository().watchAllPhotos(this);
    connect(vehicles_, &WatchBase::updated, this, [this] {
        error_.clear();
        rebuild();
    });
    connect(vehicles_, &WatchBase::failed, this, [this](const QString &message) {
        error_ = message;
        rebuild();
    });
    connect(photos_, &WatchBase::updated, this, [this] {
        latestPhotos_ = photos_->value();
        rebuild();
    });
    // A failed photo list is not shown: the avatars keep their icons.
    connect(photos_, &WatchBase::failed, this, [this] {
        latestPhotos_.clear();
        rebuild();
    });
}

VehicleListScreen::Body VehicleListScreen::body() const
{
    if (bodyStack_->currentIndex() == 0)
        return Body::loading;
    if (bodyStack_->currentIndex() == 2)
        return Body::rows;
    if (!error_.isEmpty())
        return Body::error;
    return vehicles_ && !vehicles_->value().empty() ? Body::noneOwned : Body::empty;
}

QList<VehicleRow *> VehicleListScreen::rows() const
{
    QList<VehicleRow *> list;
    if (bodyStack_->currentIndex() != 2)
        return list;
    for (int row = 0; row < rowWidgets_->count(); ++row)
        if (auto *made = static_cast<VehicleRow *>(rowWidgets_->widget(row)))
            list << made;
    return list;
}

VehicleRow *VehicleListScreen::row(const QString &vehicleId) const
{
    if (bodyStack_->currentIndex() != 2)
        return nullptr;
    const std::optional<int> at = model_->rowOf(vehicleId);
    return at ? static_cast<VehicleRow *>(rowWidgets_->widget(*at)) : nullptr;
}

void VehicleListScreen::rebuild()
{
    if (!error_.isEmpty()) {
        message_->setText(errorLine(error_));
        bodyStack_->setCurrentIndex(1);
        return;
    }
    if (!vehicles_ || !vehicles_->hasValue()) {
        bodyStack_->setCurrentIndex(0);
        return;
    }
    const std::vector<Vehicle> &all = vehicles_->value();
    const QHash<QString, VehiclePhoto> mains = mainPhotosByVehicle(latestPhotos_);
    std::vector<Entry> shown;
    for (const Vehicle &v : all) {
        if (ownedOnlyFlag_ && !v.owned)
            continue;
        const auto main = mains.constFind(v.id);
        shown.push_back({v.id, v, main == mains.constEnd() ? std::nullopt : std::optional<VehiclePhoto>(*main)});
    }
    const bool none = shown.empty();
    model_->deliver(std::move(shown));
    markDividers();
    if (none) {
        message_->setText(all.empty() ? tr("No vehicles yet. Add one with the + button.")
                                      : tr("No currently owned vehicles.\nUntick \"Show only currently owned "
                                           "vehicles\" below to see all of them."));
        bodyStack_->setCurrentIndex(1);
        return;
    }
    bodyStack_->setCurrentIndex(2);
}

VehicleRow *VehicleListScreen::makeRow(int row)
{
    const Entry &entry = model_->at(row);
    auto *avatar = new VehicleAvatar(entry.vehicle, &services_.photoImages(), &services_.photoService(), entry.mainPhoto);
    auto *r = new VehicleRow(entry.vehicle, avatar);
    r->setSelected(twoPane_ && selected_ == entry.id);
    r->setDivided(row > 0);
    const QString id = entry.id;
    connect(r, &VehicleRow::activated, this, [this, id] { openVehicle(id); });
    connect(r, &VehicleRow::deleteRequested, this, [this, id] { deleteVehicle(id); });
    connect(r, &VehicleRow::ownedChanged, this, [this, id, r](bool on) {
        // The tick shows only what the list delivers: a failed save leaves it as it was.
        const QSignalBlocker block(r->ownedBox());
        r->ownedBox()->setChecked(!on);
        bindResult(this, services_.repository().setOwned(id, on), [] {}, [this](const std::exception &e) {
            showSaveFailed(this, e);
        });
    });
    return r;
}

void VehicleListScreen::markDividers()
{
    for (int row = 0; row < rowWidgets_->count(); ++row)
        if (auto *made = static_cast<VehicleRow *>(rowWidgets_->widget(row)))
            made->setDivided(row > 0);
}

void VehicleListScreen::addVehicle() { addAndFocus(); }

QCoro::Task<void> VehicleListScreen::addAndFocus()
{
    savedRow_->forget();
    const LifeGuard alive = guardedBy(this);
    const std::optional<QString> saved =
        co_await Navigator::pushForResult(this, new VehicleEditScreen(services_, std::nullopt));
    if (!alive || !saved || saved->isEmpty())
        co_return;
    // The keyboard goes to the new vehicle's row once the list shows it.
    savedRow_->land(*saved);
}

void VehicleListScreen::openVehicle(const QString &vehicleId)
{
    if (twoPane_) {
        select(vehicleId);
        // The keyboard stays on the row: what its press did beside the list is said.
        for (const VehicleRow *r : rows())
            if (r->vehicleId() == vehicleId)
                announceText(this, tr("%1: details shown").arg(r->accessibleName()));
        return;
    }
    Navigator::push(this, new VehicleDetailScreen(services_, vehicleId, {}));
}

void VehicleListScreen::select(const std::optional<QString> &vehicleId)
{
    selected_ = vehicleId;
    for (VehicleRow *r : rows())
        r->setSelected(twoPane_ && selected_ == r->vehicleId());
    showDetail();
}

QCoro::Task<void> VehicleListScreen::deleteVehicle(QString vehicleId)
{
    const LifeGuard alive = guardedBy(this);
    const int at = rowWithId(model_, vehicleId);
    const QString name = at >= 0 ? vehicleTitle(model_->at(at).vehicle) : QString();
    const bool deleted = co_await deleteAndLand(
        this, tr("Delete this vehicle and hide its service history?"), vehicleId, shownRecordsOf(model_),
        {name.isEmpty() ? tr("Vehicle deleted.") : tr("%1 deleted.").arg(name),
         [this](const QString &neighbour) { savedRow_->land(neighbour); }, addButton_},
        [repository = &services_.repository(), vehicleId] { return repository->deleteVehicle(vehicleId); });
    if (alive && deleted && selected_ == vehicleId)
        select(std::nullopt);
}

QSize VehicleListScreen::minimumSizeHint() const
{
    const QSize shown = QWidget::minimumSizeHint();
    if (!twoPane_)
        return shown;
    const QMargins margins = layout()->contentsMargins();
    return {std::min(shown.width(), listPane_->minimumSizeHint().width() + margins.left() + margins.right()), shown.height()};
}

void VehicleListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanes();
}

void VehicleListScreen::placePanes()
{
    const bool two = width() >= twoPaneWidth;
    const bool changed = two != twoPane_;
    twoPane_ = two;
    divider_->setVisible(two);
    detailStack_->setVisible(two);
    if (two)
        listPane_->setFixedWidth(listPaneWidth);
    else {
        listPane_->setMinimumWidth(0);
        listPane_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (changed) {
        for (VehicleRow *r : rows())
            r->setSelected(twoPane_ && selected_ == r->vehicleId());
        showDetail();
    }
}

void VehicleListScreen::showDetail()
{
    if (!twoPane_ || !selected_) {
        if (detail_) {
            detailStack_->removeWidget(detail_);
            detail_->deleteLater();
            detail_ = nullptr;
        }
        shownDetailId_.reset();
        detailStack_->setCurrentWidget(selectHint_);
        return;
    }
    if (detail_ && shownDetailId_ == selected_)
        return;
    if (detail_) {
        detailStack_->removeWidget(detail_);
        detail_->deleteLater();
    }
    const QString id = *selected_;
    detail_ = new VehicleDetailScreen(services_, id, [this, id] {
        if (selected_ == id)
            select(std::nullopt);
    });
    shownDetailId_ = id;
    detailStack_->addWidget(detail_);
    detailStack_->setCurrentWidget(detail_);
}

} // namespace peld
