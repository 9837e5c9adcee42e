#include "ui/vehicles/vehicle_detail_screen.h"

#include "core/bound_task.h"
#include "frame/format/vehicle_icon.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "ui/common/app_bar.h"
#include "ui/common/icons.h"
#include "ui/common/progress_ring.h"
#include "ui/common/scroll_page.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/common/vehicle_names.h"
#include "ui/kit/confirm_and_remove.h"
#include "ui/kit/navigator.h"
#include "ui/common/spacing.h"
#include "ui/vehicles/fuel_section.h"
#include "ui/vehicles/vehicle_edit_screen.h"
#include "ui/vehicles/document_section.h"
#include "ui/vehicles/photo_drop_zone.h"
#include "ui/vehicles/photo_image_cache.h"
#include "ui/vehicles/photo_section.h"
#include "ui/vehicles/service_history_section.h"
#include "ui/vehicles/vehicle_detail_rows.h"
#include "ui/vehicles/vehicle_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

namespace {

constexpr int bodyWidth = 720;
// The floating button sits in a band of its own under the page, so no value is ever
// under it, on the first view or after scrolling.
constexpr int addButtonHeight = 48;
constexpr int addButtonGap = Spacing::s; // above and below it in its band
constexpr int addButtonBand = addButtonHeight + 2 * addButtonGap;

} // namespace

VehicleDetailScreen::VehicleDetailScreen(const ShellServices &services, QString vehicleId,
                                         std::function<void()> onDeleted, QWidget *parent)
    : QWidget(parent), services_(services), id_(std::move(vehicleId)), onDeleted_(std::move(onDeleted)),
      appBar_(new AppBar(QString())), stack_(new QStackedWidget), stateLabel_(paragraph(QString(), "secondary")),
      addRecord_(new QPushButton(tr("Service record")))
{
    setObjectName(QStringLiteral("vehicleDetailScreen"));
    // The vehicle first: the page waits for it, the lists below it do not.
    watchVehicle();
    buildSections();
    buildAppBarActions();
    buildStates();
    buildAddButton();
    redraw();
}

void VehicleDetailScreen::watchVehicle()
{
    vehicle_ = services_.repository().watchVehicle(this, id_);
    connect(vehicle_, &WatchBase::updated, this, [this] {
        error_.clear();
        redraw();
    });
    connect(vehicle_, &WatchBase::failed, this, [this](const QString &message) {
        error_ = message;
        redraw();
    });
}

void VehicleDetailScreen::buildSections()
{
    // Each list is live on its own; they wait hidden until the page is made.
    photoSection_ = new PhotoSection(services_, id_, this);
    documentSection_ = new DocumentSection(services_, id_, this);
    fuelSection_ = new FuelSection(services_, id_, this);
    serviceHistory_ = new ServiceHistorySection(services_, id_, this);
    for (QWidget *section : sections())
        section->hide();
    connect(photoSection_, &PhotoSection::photosChanged, this, &VehicleDetailScreen::showPhotos);
    dropZone_ = new PhotoDropZone(this, [this](const QStringList &paths) { handleDrop(paths); },
                                  [this] { return state_ == State::vehicle; });
}

QList<QWidget *> VehicleDetailScreen::sections() const
{
    return {photoSection_, documentSection_, fuelSection_, serviceHistory_};
}

void VehicleDetailScreen::buildAppBarActions()
{
    QToolButton *edit = appBar_->addActionButton(QStringLiteral("edit"), tr("Edit"));
    edit->setObjectName(QStringLiteral("editVehicle"));
    connect(edit, &QToolButton::clicked, this, &VehicleDetailScreen::editVehicle);
    QToolButton *remove = appBar_->addActionButton(QStringLiteral("delete"), tr("Delete"));
    remove->setObjectName(QStringLiteral("deleteVehicle"));
    connect(remove, &QToolButton::clicked, this, [this] { deleteVehicle(); });
    editButton_ = edit;
    deleteButton_ = remove;
    auto *deleteKey = new QShortcut(QKeySequence::Delete, this);
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (state_ == State::vehicle)
            deleteVehicle();
    });
}

void VehicleDetailScreen::buildStates()
{
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(32), 0, Qt::AlignCenter);
    stateLabel_->setObjectName(QStringLiteral("vehicleDetailMessage"));
    stateLabel_->setAlignment(Qt::AlignCenter);
    setMargins(stateLabel_, Spacing::xl);
    // The page is made once the vehicle is known (buildPage).
    scrollArea_ = scrollPage(nullptr);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    packTight(pageLayout);
    pageLayout->addWidget(scrollArea_, 1);
    pageLayout->addSpacing(addButtonBand);
    stack_->addWidget(loading);
    stack_->addWidget(stateLabel_);
    stack_->addWidget(page);

    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(stack_, 1);
}

void VehicleDetailScreen::buildAddButton()
{
    addRecord_->setObjectName(QStringLiteral("addServiceRecord"));
    serviceHistory_->setLandingWhenEmpty(addRecord_);
    // The "+" is only drawn; what the button does is read out in full.
    addRecord_->setAccessibleName(tr("Add service record"));
    setVariant(addRecord_, "filled");
    // Over the page, but a child of the screen: the stack's own children other than its
    // current page are hidden from screen readers.
    addRecord_->setParent(this);
    addRecord_->setAutoDefault(false);
    addRecord_->setFixedHeight(addButtonHeight);
    followTheme(addRecord_, [this] {
        addRecord_->setIcon(materialIcon(QStringLiteral("add"), Theme::current().onPrimary));
    });
    connect(addRecord_, &QPushButton::clicked, this, [this] { serviceHistory_->addRecord(); });
    stack_->installEventFilter(this);
}

void VehicleDetailScreen::redraw()
{
    const bool delivered = vehicle_ && vehicle_->hasValue();
    const bool found = delivered && vehicle_->value().has_value() && error_.isEmpty();
    editButton_->setVisible(found);
    deleteButton_->setVisible(found);
    addRecord_->setVisible(found);
    if (!error_.isEmpty()) {
        state_ = State::error;
        appBar_->setTitle(QString());
        stateLabel_->setText(errorLine(error_));
        stack_->setCurrentIndex(1);
        return;
    }
    if (!delivered) {
        state_ = State::loading;
        stack_->setCurrentIndex(0);
        return;
    }
    if (!found) {
        state_ = State::notFound;
        appBar_->setTitle(QString());
        stateLabel_->setText(tr("Vehicle not found."));
        stack_->setCurrentIndex(1);
        return;
    }
    state_ = State::vehicle;
    const Vehicle &v = *vehicle_->value();
    appBar_->setTitle(vehicleTitle(v));
    if (!page_)
        buildPage(v);
    // The lists are live on their own: a delivery of the vehicle that changes nothing
    // leaves the page as it is.
    if (!shownVehicle_ || !(*shownVehicle_ == v))
        showVehicle(v);
    stack_->setCurrentIndex(2);
    placeAddButton();
}

void VehicleDetailScreen::buildPage(const Vehicle &vehicle)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("vehiclePage"));
    auto *pageLayout = new QVBoxLayout(page);
    packTight(pageLayout);
    header_ = new VehicleHeader(&services_.photoImages(), &services_.photoService(), photoSection_->mainPhoto(),
                                vehicleIconName(vehicleIcon(vehicle.vehicleType, vehicle.engineType)));
    pageLayout->addWidget(header_);

    auto *body = new QWidget;
    body->setMaximumWidth(bodyWidth);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(Spacing::padding::page, Spacing::s, Spacing::padding::page, Spacing::none);
    column_->setSpacing(Spacing::gap::none);
    // Centred by stretches, not by alignment: a layout cuts an aligned item at half a
    // million pixels, and a long history is taller.
    auto *centring = new QHBoxLayout;
    noMargins(centring);
    centring->setSpacing(Spacing::gap::none);
    centring->addStretch(0);
    centring->addWidget(body, 1);
    centring->addStretch(0);
    pageLayout->addLayout(centring);

    // The vehicle's own rows take the first place when showVehicle makes them.
    column_->addWidget(photoSection_);
    column_->addWidget(documentSection_);
    column_->addWidget(fuelSection_);
    column_->addWidget(serviceHistory_);
    column_->addSpacing(Spacing::gap::addButtonRoom);
    pageLayout->addStretch();
    for (QWidget *section : sections())
        section->show();

    // Put in last, the page follows the add button in the Tab order.
    scrollArea_->setWidget(page);
    page_ = page;
}

void VehicleDetailScreen::showVehicle(const Vehicle &v)
{
    shownVehicle_ = v;
    const int keptScroll = scrollArea_->verticalScrollBar()->value();
    header_->setIcon(vehicleIconName(vehicleIcon(v.vehicleType, v.engineType)));
    fuelSection_->setVehicle(v);

    auto *details = new VehicleDetailRows(services_, v, [this] { services_.openInsuranceForVehicle(this, id_); });
    if (details_) {
        delete column_->replaceWidget(details_, details);
        delete details_;
    } else {
        column_->insertWidget(0, details);
    }
    details_ = details;
    scrollArea_->verticalScrollBar()->setValue(keptScroll);
}

void VehicleDetailScreen::showPhotos()
{
    // Only the header and the photo section show photos: the rest of the page stays.
    if (header_)
        header_->showPhoto(photoSection_->mainPhoto());
}

QLabel *VehicleDetailScreen::value(const QString &key) const { return details_ ? details_->value(key) : nullptr; }

DueColour VehicleDetailScreen::dueColourOf(const QString &key) const
{
    return details_ ? details_->dueColourOf(key) : DueColour::none;
}

QLabel *VehicleDetailScreen::noReminders() const { return details_ ? details_->noReminders() : nullptr; }

bool VehicleDetailScreen::headerShowsPhoto() const { return header_ && header_->showsPhoto(); }

RecordRowsView *VehicleDetailScreen::serviceRows() const { return serviceHistory_->rows(); }

QList<QStringList> VehicleDetailScreen::serviceLines() const { return serviceHistory_->lines(); }

void VehicleDetailScreen::editVehicle()
{
    if (vehicle_ && vehicle_->hasValue() && vehicle_->value())
        Navigator::push(this, new VehicleEditScreen(services_, *vehicle_->value()));
}

QCoro::Task<void> VehicleDetailScreen::deleteVehicle()
{
    const LifeGuard alive = guardedBy(this);
    const bool deleted = co_await confirmAndRemove(this, tr("Delete this vehicle and hide its service history?"),
                                                   [repository = &services_.repository(), id = id_] {
                                                       return repository->deleteVehicle(id);
                                                   });
    if (!alive || !deleted)
        co_return;
    if (onDeleted_)
        onDeleted_();
    else
        Navigator::leave(this);
}

VehicleDetailScreen::DropRoute VehicleDetailScreen::routeDrop(const QStringList &paths)
{
    DropRoute route;
    for (const QString &path : paths) {
        const QString lower = path.toLower();
        const bool photo = std::any_of(PhotoService::photoExtensions().begin(), PhotoService::photoExtensions().end(),
                                       [&lower](const QString &ext) { return lower.endsWith(ext); });
        (photo ? route.photos : route.documents).append(path);
    }
    return route;
}

void VehicleDetailScreen::handleDrop(const QStringList &paths)
{
    const DropRoute route = routeDrop(localFilePaths(paths));
    if (!route.photos.isEmpty())
        importDroppedFiles(this, services_.photoService(), id_, route.photos);
    if (!route.documents.isEmpty())
        importDroppedDocuments(this, services_.documentService(), id_, route.documents);
}

void VehicleDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

bool VehicleDetailScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == stack_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeAddButton();
    return QWidget::eventFilter(watched, event);
}

void VehicleDetailScreen::placeAddButton()
{
    addRecord_->adjustSize();
    // In the band under the page: the screen's coordinates, as the button is the screen's.
    const QRect page = stack_->geometry();
    addRecord_->move(page.right() + 1 - addRecord_->width() - Spacing::padding::page,
                     page.bottom() + 1 - addRecord_->height() - addButtonGap);
    addRecord_->raise();
}

} // namespace peld
