#include "ui/vehicles/vehicle_detail_screen.h"

#include "core/bound_task.h"
#include "ui/common/keyboard_focus.h"

#include "frame/format/date_format.h"
#include "frame/format/distance_format.h"
#include "frame/preferences/app_preferences.h"
#include "frame/format/money_format.h"
#include "frame/format/pressure_format.h"
#include "frame/format/registration_format.h"
#include "frame/format/vehicle_icon.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "store/table_schema.h"
#include "ui/common/app_bar.h"
#include "ui/common/due_shade.h"
#include "ui/common/icons.h"
#include "ui/common/progress_ring.h"
#include "ui/common/record_text.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/common/vehicle_names.h"
#include "ui/kit/confirm_and_remove.h"
#include "ui/kit/navigator.h"
#include "ui/common/spacing.h"
#include "ui/vehicles/fuel_section.h"
#include "ui/vehicles/vehicle_edit_screen.h"
#include "ui/vehicles/detail_section.h"
#include "ui/vehicles/document_section.h"
#include "ui/vehicles/photo_drop_zone.h"
#include "ui/vehicles/photo_image_cache.h"
#include "ui/vehicles/photo_section.h"
#include "ui/vehicles/service_history_section.h"
#include "ui/vehicles/vehicle_header.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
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
constexpr int addButtonMargin = 8;

QColor shadeOf(DueColour colour) { return dueShade(colour, Theme::current()).value_or(QColor()); }

// A detail row that opens something: the whole row is one button, shaded under the
// mouse and while it has the focus, pressed by a click, Space or Enter.
class OpeningRow final : public QAbstractButton {
public:
    OpeningRow()
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // Its texts read as the other rows' do, not in a button's accent, and it narrows
        // with the page as they do.
        setBackgroundRole(QPalette::Window);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!(underMouse() || hasFocus() || isDown()))
            return;
        QPainter painter(this);
        QColor shade = Theme::current().onSurface;
        shade.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.fillRect(rect(), shade);
        if (hasFocus())
            drawFocusRing(painter, rect());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

} // namespace

VehicleDetailScreen::VehicleDetailScreen(const ShellServices &services, QString vehicleId,
                                         std::function<void()> onDeleted, QWidget *parent)
    : QWidget(parent), services_(services), id_(std::move(vehicleId)), onDeleted_(std::move(onDeleted)),
      appBar_(new AppBar(QString())), stack_(new QStackedWidget), stateLabel_(paragraph(QString(), "secondary")),
      addRecord_(new QPushButton(tr("Service record")))
{
    setObjectName(QStringLiteral("vehicleDetailScreen"));
    if (!services_.photoImages)
        services_.photoImages = new PhotoImageCache(this);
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
    auto *scroll = new QScrollArea;
    tabStopOnlyWhenBare(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_ = scroll;
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    packTight(pageLayout);
    pageLayout->addWidget(scroll, 1);
    pageLayout->addSpacing(addButtonHeight + 2 * addButtonMargin);
    stack_->addWidget(loading);
    stack_->addWidget(stateLabel_);
    stack_->addWidget(page);

    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(stack_, 1);
}

void VehicleDetailScreen::buildAddButton()
{
    addRecord_->setObjectName(QStringLiteral("addServiceRecord"));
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
    header_ = new VehicleHeader(services_.photoImages, services_.photoService, photoSection_->mainPhoto(),
                                vehicleIconName(vehicleIcon(vehicle.vehicleType, vehicle.engineType)));
    pageLayout->addWidget(header_);

    auto *body = new QWidget;
    body->setMaximumWidth(bodyWidth);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(Spacing::padding::page, Spacing::s, Spacing::padding::page, Spacing::none);
    column_->setSpacing(Spacing::gap::none);
    auto *centring = new QHBoxLayout;
    noMargins(centring);
    centring->addWidget(body, 1, Qt::AlignTop);
    pageLayout->addLayout(centring);

    // The vehicle's own rows take the first place (showVehicle fills it).
    details_ = new QWidget;
    column_->addWidget(details_);
    column_->addWidget(photoSection_);
    column_->addWidget(documentSection_);
    column_->addWidget(fuelSection_);
    column_->addWidget(serviceHistory_);
    column_->addSpacing(Spacing::gap::addButtonRoom);
    pageLayout->addStretch();
    for (QWidget *section : sections())
        section->show();

    static_cast<QScrollArea *>(scrollArea_)->setWidget(page);
    page_ = page;
}

void VehicleDetailScreen::showVehicle(const Vehicle &v)
{
    shownVehicle_ = v;
    auto *scroll = static_cast<QScrollArea *>(scrollArea_);
    const int keptScroll = scroll->verticalScrollBar()->value();
    header_->setIcon(vehicleIconName(vehicleIcon(v.vehicleType, v.engineType)));
    fuelSection_->setVehicle(v);

    values_.clear();
    colours_.clear();
    noReminders_ = nullptr;
    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    packTight(column);
    addDetailRows(column, v);
    addDivider(column);
    addDueRows(column, v);
    addDivider(column);
    delete column_->replaceWidget(details_, details);
    delete details_;
    details_ = details;
    scroll->verticalScrollBar()->setValue(keptScroll);
}

void VehicleDetailScreen::addDetailRows(QVBoxLayout *column, const Vehicle &v)
{
    addRow(column, fieldNameOf(&Vehicle::vehicleType), QStringLiteral("category"), tr("Type"), v.vehicleType);
    addRow(column, fieldNameOf(&Vehicle::registration), QStringLiteral("label"), tr("Registration"),
           regOrNoReg(v.registration));
    if (v.variant && !v.variant->trimmed().isEmpty())
        addRow(column, fieldNameOf(&Vehicle::variant), QStringLiteral("tune"), tr("Gen/Variant/Trim/Edition/Engine"),
               v.variant->trimmed(), true);
    addRow(column, fieldNameOf(&Vehicle::engineType), QStringLiteral("local_gas_station"), tr("Fuel type"),
           v.engineType);
    if (v.engineCapacityCc)
        addRow(column, fieldNameOf(&Vehicle::engineCapacityCc), QStringLiteral("speed"), tr("Engine capacity"),
               tr("%1 cc").arg(*v.engineCapacityCc));
    addRow(column, fieldNameOf(&Vehicle::gearbox), QStringLiteral("settings"), tr("Gearbox"), v.gearbox);
    addRow(column, fieldNameOf(&Vehicle::drive), QStringLiteral("alt_route"), tr("Drive"), v.drive);
    if (v.doors)
        addRow(column, fieldNameOf(&Vehicle::doors), QStringLiteral("sensor_door"), tr("Doors"),
               QString::number(*v.doors));
    addRow(column, fieldNameOf(&Vehicle::yearManufactured), QStringLiteral("calendar_today"), tr("Year"),
           QString::number(v.yearManufactured));
    addRow(column, fieldNameOf(&Vehicle::colour), QStringLiteral("palette"), tr("Colour"), v.colour);
    if (v.vin)
        addRow(column, fieldNameOf(&Vehicle::vin), QStringLiteral("fingerprint"), tr("VIN"), *v.vin);
    const auto tyres = [](const std::optional<QString> &size, std::optional<double> pressure,
                          const std::optional<QString> &unit) {
        QStringList parts;
        if (size && !size->trimmed().isEmpty())
            parts << *size;
        if (pressure)
            parts << formatPressure(pressure, unit);
        return parts.join(QStringLiteral("  -  "));
    };
    if (const QString front = tyres(v.tyreSizeFront, v.tyrePressureFront, v.tyrePressureFrontUnit); !front.isEmpty())
        addRow(column, fieldNameOf(&Vehicle::tyreSizeFront), QStringLiteral("tire_repair"), tr("Tyres front"), front);
    if (const QString rear = tyres(v.tyreSizeRear, v.tyrePressureRear, v.tyrePressureRearUnit); !rear.isEmpty())
        addRow(column, fieldNameOf(&Vehicle::tyreSizeRear), QStringLiteral("tire_repair"), tr("Tyres rear"), rear);
    if (v.purchasePricePence)
        addRow(column, fieldNameOf(&Vehicle::purchasePricePence), QStringLiteral("payments"), tr("Purchase price"),
               formatMoney(services_.preferences().currency, *v.purchasePricePence));
    if (v.salePricePence)
        addRow(column, fieldNameOf(&Vehicle::salePricePence), QStringLiteral("sell"), tr("Sale price"),
               formatMoney(services_.preferences().currency, *v.salePricePence));
    if (v.purchaseDate)
        addRow(column, fieldNameOf(&Vehicle::purchaseDate), QStringLiteral("shopping_cart"), tr("Purchased"),
               formatDate(*v.purchaseDate));
    if (v.soldDate)
        addRow(column, fieldNameOf(&Vehicle::soldDate), QStringLiteral("sell"), tr("Sold"), formatDate(*v.soldDate));
    if (v.sornDate)
        addRow(column, fieldNameOf(&Vehicle::sornDate), QStringLiteral("do_not_disturb_on"), tr("SORN"),
               formatDate(*v.sornDate));
}

void VehicleDetailScreen::addDueRows(QVBoxLayout *column, const Vehicle &v)
{
    if (!v.motDue && !v.taxDue && !v.insuranceDue && !v.serviceDue && !v.serviceDueMileage) {
        noReminders_ = plainLabel(tr("No reminders set"));
        noReminders_->setObjectName(QStringLiteral("noReminders"));
        noReminders_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont strong = noReminders_->font();
        strong.setWeight(QFont::DemiBold);
        noReminders_->setFont(strong);
        QPalette palette = noReminders_->palette();
        palette.setColor(QPalette::WindowText, shadeOf(DueColour::orange));
        noReminders_->setPalette(palette);
        noReminders_->setStyleSheet(QStringLiteral("color: %1;").arg(shadeOf(DueColour::orange).name()));
        setMargins(noReminders_, Spacing::none, Spacing::s);
        column->addWidget(noReminders_);
        return;
    }
    if (v.motDue)
        addDueRow(column, fieldNameOf(&Vehicle::motDue), QStringLiteral("verified"), tr("MOT due"),
                  *v.motDue, ReminderType::mot, false);
    if (v.taxDue)
        addDueRow(column, fieldNameOf(&Vehicle::taxDue), QStringLiteral("receipt_long"), tr("Tax due"),
                  *v.taxDue, ReminderType::tax, false);
    if (v.insuranceDue)
        addDueRow(column, fieldNameOf(&Vehicle::insuranceDue), QStringLiteral("shield"), tr("Insurance renewal"),
                  *v.insuranceDue, ReminderType::insurance, true);
    if (v.serviceDue)
        addDueRow(column, fieldNameOf(&Vehicle::serviceDue), QStringLiteral("build"), tr("Service due"),
                  *v.serviceDue, ReminderType::service, false);
    if (v.serviceDueMileage) {
        const DistanceUnit unit = services_.preferences().distance.unit();
        addRow(column, fieldNameOf(&Vehicle::serviceDueMileage), QStringLiteral("speed"), tr("Service due at"),
               formatDistance(*v.serviceDueMileage, unit));
    }
}

void VehicleDetailScreen::showPhotos()
{
    // Only the header and the photo section show photos: the rest of the page stays.
    if (header_)
        header_->showPhoto(photoSection_->mainPhoto());
}

bool VehicleDetailScreen::headerShowsPhoto() const { return header_ && header_->showsPhoto(); }

RecordRowsView *VehicleDetailScreen::serviceRows() const { return serviceHistory_->rows(); }

QList<QStringList> VehicleDetailScreen::serviceLines() const { return serviceHistory_->lines(); }

void VehicleDetailScreen::addRow(QVBoxLayout *column, const QString &key, const QString &icon, const QString &label,
                                 const QString &value, bool valueBelow, QWidget *row)
{
    if (!row)
        row = new QWidget;
    auto *grid = new QHBoxLayout(row);
    setMargins(grid, Spacing::none, Spacing::gap::lines);
    grid->setSpacing(Spacing::gap::items);
    auto *glyph = new QLabel;
    glyph->setFixedSize(24, 24);
    followTheme(glyph, [glyph, icon] {
        glyph->setPixmap(materialPixmap(icon, Theme::current().onSurfaceVariant, 24, glyph->devicePixelRatioF()));
    });
    QLabel *name = plainLabel(label);
    // A word pasted by mistake wraps within the row rather than widen the page.
    auto *shown = new QLabel;
    setWrappingText(shown, value);
    // "valueMotDue": the value of the row of "motDue", for the automation hook.
    shown->setObjectName(QStringLiteral("value") + key.left(1).toUpper() + key.mid(1));
    // Read out as the value itself; what it is goes in the description.
    shown->setAccessibleDescription(label);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keepAlignment(shown);
    grid->addWidget(glyph, 0, Qt::AlignTop);
    if (valueBelow) {
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Spacing::gap::tight);
        texts->addWidget(name);
        texts->addWidget(shown);
        grid->addLayout(texts, 1);
    } else {
        grid->addWidget(name);
        grid->addWidget(shown, 1);
    }
    values_.insert(key, shown);
    column->addWidget(row);
}

void VehicleDetailScreen::addDueRow(QVBoxLayout *column, const QString &key, const QString &icon, const QString &label,
                                    const QDateTime &due, ReminderType type, bool opensInsurance)
{
    const bool opens = opensInsurance && bool(services_.openInsuranceForVehicle);
    OpeningRow *opener = opens ? new OpeningRow : nullptr;
    addRow(column, key, icon, label, formatDate(due), false, opener);
    QLabel *shown = values_.value(key);
    const int leadDays = services_.preferences().leadTimes.daysFor(type);
    const DueColour colour = dueColour(due, leadDays, services_.clock());
    colours_.insert(key, colour);
    if (colour != DueColour::none) {
        QFont strong = shown->font();
        strong.setWeight(QFont::DemiBold);
        shown->setFont(strong);
        shown->setStyleSheet(QStringLiteral("color: %1;").arg(shadeOf(colour).name()));
    }
    if (!opener)
        return;
    // The whole row opens the policy; it ends in a chevron.
    opener->setObjectName(QStringLiteral("openInsurance"));
    setPlainToolTip(opener, tr("Open the insurance policy"));
    opener->setAccessibleName(tr("%1: %2").arg(label, formatDate(due)));
    shown->setTextInteractionFlags(Qt::NoTextInteraction);
    auto *chevron = new QLabel;
    chevron->setFixedSize(20, 20);
    followTheme(chevron, [chevron] {
        chevron->setPixmap(materialPixmap(QStringLiteral("chevron_right"), Theme::current().onSurfaceVariant, 20,
                                          chevron->devicePixelRatioF()));
    });
    static_cast<QHBoxLayout *>(opener->layout())->addWidget(chevron, 0, Qt::AlignVCenter);
    connect(opener, &QAbstractButton::clicked, this, [this] {
        if (services_.openInsuranceForVehicle)
            services_.openInsuranceForVehicle(this, id_);
    });
}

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
    if (!route.photos.isEmpty() && services_.photoService)
        importDroppedFiles(this, *services_.photoService, id_, route.photos);
    if (!route.documents.isEmpty() && services_.documentService)
        importDroppedDocuments(this, *services_.documentService, id_, route.documents);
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
    const int margin = 16;
    // In the band under the page: the screen's coordinates, as the button is the screen's.
    const QRect page = stack_->geometry();
    addRecord_->move(page.right() + 1 - addRecord_->width() - margin,
                     page.bottom() + 1 - addRecord_->height() - addButtonMargin);
    addRecord_->raise();
}

} // namespace peld
