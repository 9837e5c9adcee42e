#include "ui/reports/reports_screen.h"

#include "core/background.h"
#include "core/bound_task.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/vehicle_type_names.h"
#include "reports/report_builder.h"
#include "reports/report_pdf.h"
#include "frame/format/money_format.h"
#include "frame/format/registration_format.h"
#include "frame/preferences/app_preferences.h"
#include "records/vehicle_type_service.h"
#include "ui/common/vehicle_names.h"
#include "ui/common/choice_box.h"
#include "ui/common/app_bar.h"
#include "ui/common/flow_layout.h"
#include "ui/common/notice_host.h"
#include "ui/common/progress_ring.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"
#include "ui/reports/report_preview.h"
#include "ui/reports/system_print_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcReportsScreen, "peld.reports.screen")

namespace peld {

namespace {

const QString allTypes() { return QObject::tr("All types"); }

// A drop-down under its small caption: `width` wide, narrower only when the window is
// (the row of controls wraps first).
class LabelledField final : public QWidget {
public:
    explicit LabelledField(int width) : width_(width) { setMaximumWidth(width); }

    QSize sizeHint() const override { return {width_, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {std::min(width_, 120), QWidget::minimumSizeHint().height()}; }

private:
    int width_;
};

QWidget *labelledBox(const QString &caption, QComboBox *box, int width)
{
    auto *field = new LabelledField(width);
    auto *column = new QVBoxLayout(field);
    noMargins(column);
    column->setSpacing(Spacing::gap::tight);
    auto *label = new QLabel(caption);
    setRole(label, "small");
    label->setBuddy(box);
    column->addWidget(label);
    box->setAccessibleName(caption);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->view()->setTextElideMode(Qt::ElideRight);
    column->addWidget(box);
    return field;
}

// A tick box level with the drop-downs beside it: under a caption's height of space.
QWidget *checkField(QCheckBox *box, const QComboBox *levelWith)
{
    auto *field = new QWidget;
    auto *column = new QVBoxLayout(field);
    noMargins(column);
    column->setSpacing(Spacing::gap::tight);
    auto *room = new QLabel(QStringLiteral(" "));
    setRole(room, "small");
    room->setAccessibleName(QString());
    column->addWidget(room);
    // As tall as a drop-down, the box in its middle.
    box->setMinimumHeight(levelWith->sizeHint().height());
    column->addWidget(box);
    return field;
}

// Puts the items in the box without announcing a choice, and shows `current`.
void fill(QComboBox *box, const QList<std::pair<QString, QVariant>> &items, const QVariant &current)
{
    const QSignalBlocker block(box);
    box->clear();
    int shown = 0;
    for (int i = 0; i < items.size(); ++i) {
        box->addItem(items.at(i).first, items.at(i).second);
        box->setItemData(i, plainToolTip(items.at(i).first), Qt::ToolTipRole);
        if (items.at(i).second == current)
            shown = i;
    }
    box->setCurrentIndex(shown);
}

QString vehicleLabel(const Vehicle &v)
{
    return vehicleChoiceText(v);
}

// The notice after printing: where the report went, why it did not, or none when the
// owner cancelled.
// What to tell the owner afterwards, and whether it is a failure; nothing when cancelled.
QCoro::Task<std::optional<std::pair<QString, NoticeKind>>> printAndSay(std::shared_ptr<ReportPrintDialog> dialog,
                                                                        ReportData report)
{
    std::optional<QString> outcome;
    try {
        outcome = printOutcomeText(co_await printReport(*dialog, std::move(report)));
    } catch (const std::exception &e) {
        co_return std::pair{QObject::tr("Could not print: ") + errorText(e), NoticeKind::failure};
    }
    if (!outcome)
        co_return std::nullopt;
    co_return std::pair{*outcome, NoticeKind::info};
}

} // namespace

ReportsScreen::Services ReportsScreen::fromShell(const ShellServices &services)
{
    return Services{.repository = services.repository(),
                    .clock = services.clock(),
                    .preferences = services.preferences(),
                    .lastFolders = services.platform().lastFolders(),
                    .vehicleTypeService = services.vehicleTypeService()};
}

ReportsScreen::ReportsScreen(Services services, LockAction onLock, QWidget *parent)
    : QWidget(parent), services_(std::move(services)), onLock_(std::move(onLock)), typeChoice_(allTypes()),
      appBar_(new AppBar(tr("Reports"))), body_(new QStackedWidget), reportBox_(new ChoiceBox),
      typeBox_(new ChoiceBox), owned_(new QCheckBox(tr("Owned"))), vehicleBox_(new ChoiceBox),
      periodBox_(new ChoiceBox), includeCostsBox_(new QCheckBox(tr("Include costs"))), policiesBox_(new ChoiceBox),
      preview_(new ReportPreview)
{
    setObjectName(QStringLiteral("reportsScreen"));
    if (!services_.printDialog)
        services_.printDialog = std::make_shared<SystemPrintDialog>(this, &services_.lastFolders);
    buildAppBarActions();
    // On the narrowest windows the title gives way to the two buttons.
    for (QLabel *label : appBar_->findChildren<QLabel *>())
        label->setMinimumWidth(1);

    auto *controls = new QWidget;
    buildControls(controls);
    followControls();
    buildPages(controls);
    loadDefaults();
    followSettings();
    refreshControls();
}

void ReportsScreen::buildAppBarActions()
{
    print_ = appBar_->addActionButton(QStringLiteral("print"), tr("Print / save as PDF"));
    print_->setAccessibleName(tr("Print / save as PDF"));
    print_->setEnabled(false);
    connect(print_, &QToolButton::clicked, this, &ReportsScreen::print);
    QToolButton *logOut = appBar_->addActionButton(QStringLiteral("logout"), tr("Log out"));
    logOut->setAccessibleName(tr("Log out"));
    connect(logOut, &QToolButton::clicked, this, [this] {
        if (onLock_)
            onLock_();
    });
}

void ReportsScreen::buildControls(QWidget *controls)
{
    reportBox_->setObjectName(QStringLiteral("reportBox"));
    typeBox_->setObjectName(QStringLiteral("typeBox"));
    owned_->setObjectName(QStringLiteral("ownedBox"));
    vehicleBox_->setObjectName(QStringLiteral("vehicleBox"));
    periodBox_->setObjectName(QStringLiteral("periodBox"));
    includeCostsBox_->setObjectName(QStringLiteral("includeCostsBox"));
    policiesBox_->setObjectName(QStringLiteral("policiesBox"));
    auto *flow = new FlowLayout(Spacing::gap::section, controls);
    flow->setLineSpacing(12);
    setMargins(flow, Spacing::l);
    flow->addWidget(labelledBox(tr("Report"), reportBox_, 320));
    flow->addWidget(labelledBox(tr("Vehicle type"), typeBox_, 220));
    owned_->setAccessibleName(tr("Owned"));
    QWidget *ownedField = checkField(owned_, reportBox_);
    flow->addWidget(ownedField);
    QWidget *vehicleField = labelledBox(tr("Vehicle"), vehicleBox_, 320);
    flow->addWidget(vehicleField);
    vehicleFields_ = {ownedField, vehicleField};
    periodField_ = labelledBox(tr("Period"), periodBox_, 220);
    flow->addWidget(periodField_);
    includeCostsBox_->setAccessibleName(tr("Include costs"));
    includeCostsField_ = checkField(includeCostsBox_, reportBox_);
    flow->addWidget(includeCostsField_);
    policiesField_ = labelledBox(tr("Policies"), policiesBox_, 160);
    flow->addWidget(policiesField_);
}

void ReportsScreen::followControls()
{
    connect(reportBox_, &QComboBox::activated, this, [this](int index) {
        kind_ = static_cast<ReportKind>(reportBox_->itemData(index).toInt());
        chosenVehicle_.reset();
        scheduleRefresh();
    });
    connect(typeBox_, &QComboBox::activated, this, [this](int index) {
        typeChoice_ = typeBox_->itemText(index);
        chosenVehicle_.reset();
        scheduleRefresh();
    });
    connect(owned_, &QCheckBox::clicked, this, [this](bool checked) {
        ownedOnly_ = checked;
        chosenVehicle_.reset();
        scheduleRefresh();
    });
    connect(vehicleBox_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = vehicleBox_->itemData(index);
        chosenVehicle_ = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
        scheduleRefresh();
    });
    connect(periodBox_, &QComboBox::activated, this, [this](int index) {
        period_ = static_cast<CostPeriod>(periodBox_->itemData(index).toInt());
        scheduleRefresh();
    });
    connect(includeCostsBox_, &QCheckBox::clicked, this, [this](bool checked) {
        includeCosts_ = checked;
        scheduleRefresh();
    });
    connect(policiesBox_, &QComboBox::activated, this, [this](int index) {
        currentOnly_ = policiesBox_->itemData(index).toBool();
        scheduleRefresh();
    });
}

void ReportsScreen::buildPages(QWidget *controls)
{
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(32), 0, Qt::AlignCenter);
    auto *ready = new QWidget;
    auto *readyLayout = new QVBoxLayout(ready);
    packTight(readyLayout);
    readyLayout->addWidget(controls);
    auto *divider = new QFrame;
    setRole(divider, "divider");
    readyLayout->addWidget(divider);
    readyLayout->addWidget(preview_, 1);
    body_->addWidget(loading);
    body_->addWidget(ready);

    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(body_, 1);
}

void ReportsScreen::followSettings()
{
    locations_ = services_.repository.watchLocations(this);
    follow(locations_, locationList_);
    AppPreferences &preferences = services_.preferences;
    connect(&preferences.distance, &PreferenceObject::changed, this, &ReportsScreen::scheduleRefresh);
    connect(&preferences.currency, &PreferenceObject::changed, this, &ReportsScreen::scheduleRefresh);
    connect(&preferences.reportDefaults, &PreferenceObject::changed, this, [this] {
        loadDefaults();
        chosenVehicle_.reset();
        scheduleRefresh();
    });
    connect(&services_.vehicleTypeService, &TypeListService::changed, this, &ReportsScreen::scheduleRefresh);
}

ReportsScreen::~ReportsScreen() = default;

void ReportsScreen::loadDefaults()
{
    const ReportDefaults &defaults = services_.preferences.reportDefaults;
    period_ = defaults.period();
    ownedOnly_ = !defaults.includeSold();
    currentOnly_ = defaults.insuranceCurrentOnly();
}

void ReportsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    openLists();
}

void ReportsScreen::openLists()
{
    if (vehicles_)
        return;
    VehicleRepository &repo = services_.repository;
    vehicles_ = repo.watchVehicles(this);
    policies_ = repo.watchInsurancePolicies(this);
    fuel_ = repo.watchAllFuelRecords(this);
    serviceRecords_ = repo.watchAllServiceRecords(this);
    follow(vehicles_, vehicleList_);
    follow(policies_, policyList_);
    follow(fuel_, fuelList_);
    follow(serviceRecords_, serviceList_);
}

template <typename T>
void ReportsScreen::follow(ListWatch<T> *watch, Snapshot<T> &snapshot)
{
    connect(watch, &WatchBase::updated, this, [this, watch, &snapshot] {
        snapshot = std::make_shared<const std::vector<T>>(watch->value());
        scheduleRefresh();
    });
}

void ReportsScreen::scheduleRefresh()
{
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QMetaObject::invokeMethod(this, &ReportsScreen::refresh, Qt::QueuedConnection);
}

QStringList ReportsScreen::typeChoices() const
{
    QStringList choices{allTypes()};
    choices += VehicleTypeNames::builtIn();
    choices += services_.vehicleTypeService.custom();
    if (vehicleList_)
        for (const Vehicle &v : *vehicleList_)
            choices.append(v.vehicleType);
    choices.removeDuplicates();
    choices.removeAll(QString());
    return choices;
}

std::vector<Vehicle> ReportsScreen::offeredVehicles() const
{
    std::vector<Vehicle> offered;
    if (!vehicleList_)
        return offered;
    const bool anyType = !typeChoices().contains(typeChoice_) || typeChoice_ == allTypes();
    for (const Vehicle &v : *vehicleList_)
        if ((!ownedOnly_ || v.owned) && (anyType || v.vehicleType == typeChoice_))
            offered.push_back(v);
    const auto key = [](const Vehicle &v) { return (v.make + QLatin1Char(' ') + v.model).toLower(); };
    std::stable_sort(offered.begin(), offered.end(),
                     [&](const Vehicle &a, const Vehicle &b) { return key(a) < key(b); });
    return offered;
}

void ReportsScreen::refreshControls()
{
    const bool byVehicle = isVehicleByVehicle(kind_);
    for (QWidget *w : vehicleFields_)
        w->setVisible(byVehicle);
    periodField_->setVisible(kind_ == ReportKind::runningCosts);
    includeCostsField_->setVisible(kind_ == ReportKind::serviceHistory);
    policiesField_->setVisible(kind_ == ReportKind::insuranceDetails);

    fill(reportBox_, [] {
        QList<std::pair<QString, QVariant>> kinds;
        for (ReportKind kind : allReportKinds)
            kinds.append({reportKindTitle(kind), int(kind)});
        return kinds;
    }(), int(kind_));
    QList<std::pair<QString, QVariant>> types;
    for (const QString &t : typeChoices())
        types.append({t, t});
    fill(typeBox_, types, typeChoice_);
    {
        const QSignalBlocker block(owned_);
        owned_->setChecked(ownedOnly_);
    }
    QList<std::pair<QString, QVariant>> vehicles{{tr("All vehicles"), QVariant()}};
    for (const Vehicle &v : offeredVehicles())
        vehicles.append({vehicleLabel(v), v.id});
    fill(vehicleBox_, vehicles, chosenVehicle_ ? QVariant(*chosenVehicle_) : QVariant());
    fill(periodBox_, [] {
        QList<std::pair<QString, QVariant>> periods;
        for (CostPeriod p : {CostPeriod::last12Months, CostPeriod::thisYear, CostPeriod::allTime})
            periods.append({costPeriodLabel(p), int(p)});
        return periods;
    }(), int(period_));
    {
        const QSignalBlocker block(includeCostsBox_);
        includeCostsBox_->setChecked(includeCosts_);
    }
    fill(policiesBox_, {{tr("All"), false}, {tr("Current"), true}}, currentOnly_);
}

void ReportsScreen::refresh()
{
    refreshScheduled_ = false;
    refreshControls();
    if (!vehicleList_) {
        body_->setCurrentIndex(0);
        return;
    }
    startBuild();
}

void ReportsScreen::startBuild()
{
    if (building_) {
        buildAgain_ = true;
        return;
    }
    building_ = true;
    // A choice no longer offered (a type removed, a vehicle sold or deleted) shows and
    // reports as "All".
    std::optional<QString> typeFilter;
    if (typeChoice_ != allTypes() && typeChoices().contains(typeChoice_))
        typeFilter = typeChoice_;
    std::optional<QString> vehicleId;
    if (chosenVehicle_) {
        const std::vector<Vehicle> offered = offeredVehicles();
        if (std::any_of(offered.begin(), offered.end(), [&](const Vehicle &v) { return v.id == *chosenVehicle_; }))
            vehicleId = chosenVehicle_;
    }
    // Everything the build reads is taken now, on this thread: the lists as delivered
    // (shared, not copied), the controls, the owner's choices and the time.
    ReportOptions options;
    options.typeFilter = typeFilter;
    options.currentOnly = currentOnly_;
    options.period = period_;
    options.includeCosts = includeCosts_;
    options.unit = services_.preferences.distance.unit();
    options.currency = services_.preferences.currency.currency();
    // The tables are laid out there too, at the width the preview will give them.
    auto build = [kind = kind_, ownedOnly = ownedOnly_, vehicleId, options, clock = ClockReading(services_.clock),
                  vehicles = vehicleList_,
                  policies = policyList_, fuel = fuelList_, services = serviceList_, locations = locationList_,
                  request = preview_->layoutRequest()]() mutable {
        // A list not yet delivered counts as empty.
        const auto all = [](const auto &list) {
            using Span = std::span<const typename std::decay_t<decltype(*list)>::value_type>;
            return list ? Span(*list) : Span();
        };
        options.policies = all(policies);
        options.fuel = all(fuel);
        options.services = all(services);
        options.locations = all(locations);
        Built built;
        built.report = buildReport(kind, *vehicles, ownedOnly, vehicleId, clock, options);
        built.layouts = ReportPreview::prepare(built.report, request);
        return built;
    };
    const auto done = [this] {
        building_ = false;
        // Something changed meanwhile: that newer report replaces this one before it shows.
        if (std::exchange(buildAgain_, false)) {
            startBuild();
            return false;
        }
        return true;
    };
    bindResult(
        this, runInBackground(std::move(build)),
        [this, done](Built built) {
            if (done())
                showReport(std::move(built));
        },
        [done](const std::exception &e) {
            qCWarning(lcReportsScreen) << "a report could not be built:" << e.what();
            done();
        });
}

void ReportsScreen::showReport(Built built)
{
    ReportData outgoing = std::exchange(report_, std::move(built.report));
    hasReport_ = true;
    preview_->setReport(report_, &built.layouts);
    // The last hold on the report shown before: its rows (tens of thousands of texts in a
    // long history) are freed away from the interface thread.
    (void)runInBackground([outgoing = std::move(outgoing)]() mutable { outgoing = {}; });
    print_->setEnabled(true);
    body_->setCurrentIndex(1);
    Q_EMIT reportShown();
}

void ReportsScreen::print()
{
    if (printing_ || !hasReport_)
        return;
    printing_ = true;
    bindResult(this, printAndSay(services_.printDialog, report_), [this](std::optional<std::pair<QString, NoticeKind>> notice) {
        printing_ = false;
        if (notice)
            showNotice(this, notice->first, notice->second);
        Q_EMIT printFinished();
    });
}

} // namespace peld
