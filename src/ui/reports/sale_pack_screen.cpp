#include "ui/reports/sale_pack_screen.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "reports/report_pdf.h"
#include "reports/sale_pack.h"
#include "reports/sale_pack_photos.h"
#include "frame/preferences/app_preferences.h"
#include "frame/format/registration_format.h"
#include "records/photo_service.h"
#include "store/first_delivery.h"
#include "store/vehicle_repository.h"
#include "ui/common/vehicle_names.h"
#include "ui/common/choice_box.h"
#include "ui/accessibility/announce.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/icons.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/notice_host.h"
#include "ui/common/progress_ring.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"
#include "ui/common/text_blocks.h"
#include "ui/reports/system_print_dialog.h"
#include "ui/common/spacing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <QCoroFuture>

#include <algorithm>

namespace peld {

namespace {

// The first delivery of a watch (or its failure); the watch is dropped afterwards.
template <typename T>
QCoro::Task<T> firstOf(Watch<T> *watch)
{
    if (!watch->hasValue())
        co_return co_await firstDelivery(watch);
    std::unique_ptr<Watch<T>> owned(watch);
    co_return watch->value();
}

constexpr int iconPixels = 18;

// Where a push button draws its icon: centred with its text inside the style's contents
// rectangle, the icon first.
QRect iconRect(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QSize icon = button->iconSize();
    const int label = icon.width() + 4 + button->fontMetrics().boundingRect(contents, Qt::TextShowMnemonic,
                                                                            button->text()).width();
    return {contents.x() + (contents.width() - label) / 2, contents.y() + (contents.height() - icon.height()) / 2,
            icon.width(), icon.height()};
}

// What the owner is told once the pack is made: where it went, or why it could not be.
struct PackOutcome {
    std::optional<QString> notice;
    std::optional<QString> error;
};

QCoro::Task<PackOutcome> makeAndPrint(VehicleRepository &repository, PhotoService *photos,
                                                 std::shared_ptr<ReportPrintDialog> dialog, Vehicle vehicle,
                                                 bool includeCosts, bool includePhotos, DistanceUnit unit,
                                                 Currency currency, const Clock &clock)
{
    try {
        const std::vector<ServiceRecord> services = co_await firstOf(repository.watchServiceRecords(nullptr, vehicle.id));
        const std::vector<VehicleDocument> documents = co_await firstOf(repository.watchDocuments(nullptr, vehicle.id));
        ReportData pack = buildSalePack(vehicle, services, documents, includeCosts, unit, currency, clock);
        SalePackPhotos pictures;
        if (includePhotos) {
            std::vector<VehiclePhoto> list = co_await firstOf(repository.watchPhotos(nullptr, vehicle.id));
            pictures = co_await shrinkSalePackPhotos(std::move(list),
                                                     [photos](const VehiclePhoto &p) { return photos->fileFor(p); });
        }
        const PrintOutcome printed =
            co_await printReport(*dialog, std::move(pack), std::move(pictures.hero), std::move(pictures.gallery));
        co_return PackOutcome{printOutcomeText(printed), std::nullopt};
    } catch (const std::exception &e) {
        co_return PackOutcome{std::nullopt, errorText(e)};
    }
}

} // namespace

SalePackScreen::SalePackScreen(Services services, QWidget *parent)
    : QWidget(parent), services_(std::move(services)), loading_(new QWidget), vehicleBox_(new ChoiceBox),
      noVehicles_(paragraph(tr("Add a vehicle first."))),
      noRegistration_(paragraph(tr("Registration unknown: this vehicle has no registration recorded. The Sale pack "
                                    "will say so."))),
      includeCosts_(new QCheckBox(tr("Include service costs"))), includePhotos_(new QCheckBox(tr("Include photos"))),
      make_(new QPushButton(tr("Print / Save as PDF"))), ring_(new ProgressRing(iconPixels, make_)),
      error_(paragraph(QString()))
{
    setObjectName(QStringLiteral("salePackScreen"));
    if (!services_.printDialog)
        services_.printDialog = std::make_shared<SystemPrintDialog>(this, &services_.lastFolders);
    QVBoxLayout *layout = underAppBar(this, new AppBar(tr("Sale pack")));
    auto *loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressRing(32), 0, Qt::AlignCenter);
    layout->addWidget(loading_, 1);

    CentredColumn body = makeCentredColumn(700, Spacing::padding::page);
    form_ = body.scrollArea;
    body.column->setSpacing(Spacing::gap::items);
    QLabel *intro = paragraph(
        tr("One printable document for selling a vehicle: its details, MOT, tax, service and insurance renewal "
           "dates, service history, a list of the receipts and documents you hold (the files themselves are not "
           "included) and photos. Use Save as PDF in the print window to keep or send a copy."));
    body.column->addWidget(intro);
    auto *vehicleLabel = new QLabel(tr("Vehicle"));
    vehicleLabel->setBuddy(vehicleBox_);
    body.column->addWidget(vehicleLabel);
    vehicleBox_->setObjectName(QStringLiteral("salePackVehicle"));
    vehicleBox_->setAccessibleName(tr("Vehicle"));
    // The screen's first stop: what the screen is for is heard with it.
    vehicleBox_->setAccessibleDescription(intro->text());
    vehicleBox_->setPlaceholderText(tr("Select a vehicle"));
    vehicleBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    vehicleBox_->setMinimumContentsLength(12);
    body.column->addWidget(vehicleBox_);
    body.column->addWidget(noVehicles_);
    body.column->addWidget(noRegistration_);
    includePhotos_->setChecked(true);
    // Each tick box with its explaining line close under it.
    const auto option = [&](QCheckBox *box, const QString &line) {
        auto *group = new QVBoxLayout;
        group->setSpacing(Spacing::gap::tight);
        group->addWidget(box);
        auto *label = paragraph(line);
        setRole(label, "secondary");
        box->setAccessibleDescription(line);
        label->setContentsMargins(box->iconSize().width() + Spacing::gap::normal, Spacing::none, Spacing::none,
                                  Spacing::none);
        group->addWidget(label);
        body.column->addLayout(group);
    };
    option(includeCosts_, tr("Adds a cost column and a total to the service history. Off by default."));
    option(includePhotos_, tr("The main photo large, then up to 7 more, reduced in size."));
    setVariant(make_, "filled");
    make_->setObjectName(QStringLiteral("makeSalePack"));
    make_->setDefault(true);
    make_->setIconSize(QSize(iconPixels, iconPixels));
    ring_->hide();
    make_->installEventFilter(this);
    keepFocusThroughWork(make_);
    // The PDF icon in the button's text colour, in either display mode and when disabled.
    followTheme(make_, [this] { showButtonState(); });
    body.column->addWidget(make_, 0, Qt::AlignLeft);
    setRole(error_, "error");
    body.column->addWidget(error_);
    body.column->addStretch(1);
    layout->addWidget(form_, 1);

    connect(vehicleBox_, &QComboBox::activated, this, [this](int index) {
        chosen_ = vehicleBox_->itemData(index).toString();
        refresh();
    });
    connect(make_, &QPushButton::clicked, this, &SalePackScreen::make);

    bindResult(this, firstOf(services_.repository.watchVehicles(nullptr)),
               [this](std::vector<Vehicle> vehicles) { showVehicles(std::move(vehicles)); });
    refresh();
}

void SalePackScreen::showVehicles(std::vector<Vehicle> vehicles)
{
    const auto key = [](const Vehicle &v) { return (v.make + QLatin1Char(' ') + v.model).toLower(); };
    std::stable_sort(vehicles.begin(), vehicles.end(), [&](const Vehicle &a, const Vehicle &b) { return key(a) < key(b); });
    vehicleBox_->clear();
    for (const Vehicle &v : vehicles) {
        const QString label = vehicleChoiceText(v);
        vehicleBox_->addItem(label, v.id);
        vehicleBox_->setItemData(vehicleBox_->count() - 1, plainToolTip(label), Qt::ToolTipRole);
    }
    vehicleBox_->setCurrentIndex(-1);
    vehicles_ = std::move(vehicles);
    refresh();
}

void SalePackScreen::refresh()
{
    loading_->setVisible(!vehicles_);
    form_->setVisible(vehicles_.has_value());
    noVehicles_->setVisible(vehicles_ && vehicles_->empty());
    const Vehicle *chosen = nullptr;
    if (vehicles_ && chosen_)
        for (const Vehicle &v : *vehicles_)
            if (v.id == *chosen_)
                chosen = &v;
    noRegistration_->setVisible(chosen && !hasRegistration(chosen->registration));
    make_->setEnabled(chosen && !busy_);
    showButtonState();
    error_->setVisible(!error_->text().isEmpty());
}

void SalePackScreen::showButtonState()
{
    const Theme &theme = Theme::current();
    if (busy_) {
        // The ring takes the icon's place; the text stays where it was.
        QPixmap blank(iconPixels, iconPixels);
        blank.fill(Qt::transparent);
        make_->setIcon(QIcon(blank));
        ring_->setGeometry(iconRect(make_));
        ring_->show();
        return;
    }
    ring_->hide();
    QIcon icon = materialIcon(QStringLiteral("picture_as_pdf"), theme.onPrimary, iconPixels);
    icon.addPixmap(materialPixmap(QStringLiteral("picture_as_pdf"), theme.disabled, iconPixels), QIcon::Disabled);
    make_->setIcon(icon);
}

bool SalePackScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == make_ && ring_->isVisible() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::StyleChange))
        ring_->setGeometry(iconRect(make_));
    return QWidget::eventFilter(watched, event);
}

void SalePackScreen::make()
{
    if (!vehicles_ || !chosen_ || busy_)
        return;
    const auto it = std::find_if(vehicles_->begin(), vehicles_->end(), [&](const Vehicle &v) { return v.id == *chosen_; });
    if (it == vehicles_->end())
        return;
    busy_ = true;
    error_->clear();
    refresh();
    const DistanceUnit unit = services_.preferences.distance.unit();
    const Currency currency = services_.preferences.currency.currency();
    bindResult(this,
               makeAndPrint(services_.repository, &services_.photoService, services_.printDialog, *it,
                            includeCosts_->isChecked(), includePhotos_->isChecked(), unit, currency, services_.clock),
               [this](const PackOutcome &outcome) {
                   busy_ = false;
                   if (outcome.error)
                       error_->setText(tr("Sorry, the Sale pack could not be made: ") + *outcome.error);
                   refresh();
                   if (outcome.error)
                       announce(error_);
                   if (outcome.notice)
                       showNotice(this, *outcome.notice);
               });
}

} // namespace peld
