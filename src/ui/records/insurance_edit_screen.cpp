#include "ui/records/insurance_edit_screen.h"

#include "core/bound_task.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/task_future.h"
#include "frame/preferences/app_preferences.h"
#include "frame/format/form_text.h"
#include "frame/format/money_input_formatter.h"
#include "frame/phone_input_filter.h"
#include "frame/format/registration_format.h"
#include "store/insurance_rules.h"
#include "store/vehicle_repository.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/vehicle_names.h"
#include "ui/common/choice_box.h"
#include "ui/common/date_field.h"
#include "ui/common/progress_ring.h"
#include "ui/common/text_blocks.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"
#include "ui/kit/navigator.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/kit/record_list_model.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace peld {

namespace {

std::optional<QDate> dayOf(const std::optional<QDateTime> &instant)
{
    if (!instant || !instant->isValid())
        return std::nullopt;
    return instant->toUTC().date();
}

// A fixed text at the start of a one-line field ("£ " before an amount).
QComboBox *dropDown(const QString &placeholder)
{
    auto *box = new ChoiceBox;
    box->setPlaceholderText(placeholder);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

QWidget *centredPage(QWidget *part)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    setMargins(layout, Spacing::xl);
    layout->addStretch();
    layout->addWidget(part, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

} // namespace

QStringList InsuranceEditScreen::builtInTypes()
{
    return {tr("Third Party"), tr("Third Party Fire & Theft"), tr("Comprehensive")};
}

InsuranceEditScreen::InsuranceEditScreen(const ShellServices &services, std::optional<InsurancePolicyRecord> policy,
                                         std::optional<QString> presetVehicleId,
                                         std::optional<QDateTime> presetEndDate, QWidget *parent)
    : RecordFormScreen(policy ? tr("Edit insurance policy") : tr("Add insurance policy"), tr("Save"), parent),
      repository_(&services.repository()), id_(policy ? std::optional<QString>(policy->id) : std::nullopt),
      chosenVehicle_(policy ? std::optional<QString>(policy->vehicleId) : presetVehicleId),
      startDay_(policy ? dayOf(policy->startDate) : std::nullopt),
      endDay_(policy ? dayOf(policy->endDate) : dayOf(presetEndDate)), vehicle_(dropDown(tr("Choose a vehicle"))),
      company_(lineEditor(policy ? policy->company : QString())),
      number_(lineEditor(policy ? policy->policyNumber : QString())), type_(dropDown(tr("Choose a type"))),
      dateLine_(new ErrorLine),
      phone_(lineEditor(policy ? policy->claimsPhone.value_or(QString()) : QString())),
      email_(lineEditor(policy ? policy->claimsEmail.value_or(QString()) : QString())),
      website_(lineEditor(policy ? policy->claimsWebsite.value_or(QString()) : QString())),
      cost_(lineEditor(policy && policy->annualCostPence ? penceToPoundsText(*policy->annualCostPence) : QString())),
      notes_(linesEditor(3, policy ? policy->notes.value_or(QString()) : QString()))
{
    setObjectName(QStringLiteral("insuranceEditScreen"));
    setRefusedNotice(tr("Not saved - please check the highlighted fields."));
    const Clock &clock = services.clock();

    fillTypes(policy);
    makeDateFields(clock);
    setUpEditors(services);
    addPolicyFields();
    addClaimsFields(services);
    finishForm(nullptr);

    auto *ring = new ProgressRing(36);
    ring->setAccessibleName(tr("Loading"));
    showInstead(centredPage(ring));
    loadVehicles();
}

void InsuranceEditScreen::fillTypes(const std::optional<InsurancePolicyRecord> &policy)
{
    QStringList types = builtInTypes();
    if (policy && !policy->policyType.isEmpty() && !types.contains(policy->policyType))
        types.append(policy->policyType);
    type_->addItems(types);
    type_->setCurrentIndex(policy ? int(types.indexOf(policy->policyType)) : -1);
}

void InsuranceEditScreen::makeDateFields(const Clock &clock)
{
    start_ = new DateField(tr("Policy start date *"), startDay_, {}, clock);
    end_ = new DateField(tr("Policy end date *"), endDay_, {}, clock);
    connect(start_, &DateField::changed, this, [this](std::optional<QDate> day) { setDate(true, day); });
    connect(end_, &DateField::changed, this, [this](std::optional<QDate> day) { setDate(false, day); });
    dateLine_->setObjectName(QStringLiteral("dateProblem"));
    dateLine_->setStyleSheet(QStringLiteral("font-size: 12px;"));
}

void InsuranceEditScreen::setUpEditors(const ShellServices &services)
{
    phone_->setValidator(new PhoneInputFilter(phone_));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    website_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    cost_->setValidator(new MoneyInputFormatter(cost_));
    cost_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    addMoneySign(cost_, services.preferences().currency.sign());
    capitaliseAsTyped(company_, Capitals::words);
    capitaliseAsTyped(number_, Capitals::all);
    capitaliseAsTyped(notes_, Capitals::sentences);
    // Three lines to begin with, growing to eight as the notes do.
    connect(notes_->document(), &QTextDocument::contentsChanged, notes_, [notes = notes_] {
        const int line = notes->fontMetrics().lineSpacing();
        const int lines = qBound(3, int(notes->document()->size().height()), 8);
        notes->setFixedHeight(lines * line + 2 * int(notes->document()->documentMargin()) + 8);
    });
}

void InsuranceEditScreen::addPolicyFields()
{
    addField(new FormField(tr("Vehicle insured"), vehicle_, FormField::required))
        ->setCheck([this]() -> std::optional<QString> {
            if (vehicle_->currentIndex() < 0)
                return tr("Choose a vehicle");
            return std::nullopt;
        });
    addField(new FormField(tr("Insurance company"), company_, FormField::required))->setCheck([this] {
        return requiredText(company_->text());
    });
    addField(new FormField(tr("Policy number"), number_, FormField::required))->setCheck([this] {
        return requiredText(number_->text());
    });
    addField(new FormField(tr("Insurance type"), type_, FormField::required))
        ->setCheck([this]() -> std::optional<QString> {
            if (type_->currentIndex() < 0)
                return tr("Choose a type");
            return std::nullopt;
        });
    addWidget(start_);
    addWidget(end_);
    QLabel *note = paragraph(tr("The end date is also the vehicle's insurance renewal date."), "secondary");
    setRole(note, "small");
    auto *dates = stackedColumn({note, dateLine_}, Spacing::gap::compact);
    addWidget(dates);
}

void InsuranceEditScreen::addClaimsFields(const ShellServices &services)
{
    addField(new FormField(tr("Claims phone number"), phone_))->setCheck([this] { return phoneProblem(phone_->text()); });
    addField(new FormField(tr("Claims email"), email_))->setCheck([this]() -> std::optional<QString> {
        const QString text = email_->text().trimmed();
        if (text.isEmpty() || isPlausibleEmail(text))
            return std::nullopt;
        return tr("Enter an email address");
    });
    addField(new FormField(tr("Claims website"), website_));
    // The message names the unit the prefix shows.
    const QString unitName = services.preferences().currency.currency().unitName;
    addField(new FormField(tr("Latest annual renewal cost"), cost_))
        ->setCheck([this, unitName]() -> std::optional<QString> {
            if (isValidPounds(cost_->text()))
                return std::nullopt;
            return tr("Enter an amount in %1, e.g. 612.50").arg(unitName);
        });
    addField(new FormField(tr("Notes"), notes_));
}

QCoro::Task<void> InsuranceEditScreen::loadVehicles()
{
    const LifeGuard alive = guardedBy(this);
    try {
        const std::vector<Vehicle> vehicles = co_await firstDelivery(repository_->watchVehicles(this));
        if (!alive)
            co_return;
        showVehicles(vehicles);
    } catch (const std::exception &e) {
        if (alive)
            showMessage(errorLine(errorText(e)));
    }
}

void InsuranceEditScreen::showMessage(const QString &text)
{
    placeholder_ = paragraph(text);
    placeholder_->setObjectName(QStringLiteral("insuranceEditMessage"));
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setMaximumWidth(560);
    showInstead(centredPage(placeholder_));
}

void InsuranceEditScreen::showVehicles(const std::vector<Vehicle> &vehicles)
{
    if (vehicles.empty()) {
        showMessage(tr("Add a vehicle first, then add its insurance here."));
        return;
    }
    int chosen = -1;
    for (const Vehicle &vehicle : vehicles) {
        QString text = vehicleChoiceText(vehicle);
        if (!vehicle.owned)
            text += tr(" - not owned");
        if (chosenVehicle_ && vehicle.id == *chosenVehicle_)
            chosen = vehicle_->count();
        vehicle_->addItem(text, vehicle.id);
        vehicle_->setItemData(vehicle_->count() - 1, plainToolTip(text), Qt::ToolTipRole);
    }
    vehicle_->setCurrentIndex(chosen);
    placeholder_ = nullptr;
    formShown_ = true;
    showInstead(nullptr);
    // A new policy starts at its first empty choice; a policy being changed starts nowhere.
    QWidget *first = id_ ? nullptr : (chosen < 0 ? static_cast<QWidget *>(vehicle_) : company_);
    if (first && isVisible())
        QTimer::singleShot(0, first, [field = QPointer<QWidget>(first)] {
            if (field)
                field->setFocus(Qt::OtherFocusReason);
        });
}

QString InsuranceEditScreen::placeholderText() const { return placeholder_ ? placeholder_->text() : QString(); }

void InsuranceEditScreen::setDate(bool start, std::optional<QDate> day)
{
    (start ? startDay_ : endDay_) = day;
    (start ? start_ : end_)->setValue(day);
    dateLine_->clearError();
}

std::optional<QString> InsuranceEditScreen::dateProblem() const
{
    if (!startDay_ || !endDay_)
        return tr("Both dates are required");
    if (*endDay_ < *startDay_)
        return tr("The end date cannot be before the start date");
    return std::nullopt;
}

QString InsuranceEditScreen::dateProblemShown() const
{
    return dateLine_->error();
}

bool InsuranceEditScreen::checkMore()
{
    const std::optional<QString> problem = dateProblem();
    dateLine_->clearError();
    if (problem)
        refuseAt(startDay_ ? end_ : start_, dateLine_, *problem,
                 startDay_ ? tr("Policy end date") : tr("Policy start date"));
    return !problem;
}

InsuranceDraft InsuranceEditScreen::draft() const
{
    InsuranceDraft d;
    d.vehicleId = vehicle_->currentData().toString();
    d.company = company_->text().trimmed();
    d.policyNumber = number_->text().trimmed();
    d.policyType = type_->currentText();
    d.startDate = startDay_ ? utcMidnight(*startDay_) : QDateTime();
    d.endDate = endDay_ ? utcMidnight(*endDay_) : QDateTime();
    d.claimsPhone = emptyToNull(phone_->text());
    d.claimsEmail = emptyToNull(email_->text());
    d.claimsWebsite = emptyToNull(website_->text());
    d.annualCostPence = poundsToPence(cost_->text());
    d.notes = emptyToNull(notes_->toPlainText());
    return d;
}

QFuture<QString> InsuranceEditScreen::save() { return repository_->saveInsurancePolicy(draft(), id_); }

namespace {

QCoro::Task<void> openForVehicle(ShellServices services, QWidget *from, QString vehicleId)
{
    const LifeGuard alive = guardedBy(from);
    VehicleRepository *repository = &services.repository();
    const std::vector<InsurancePolicyRecord> policies = co_await repository->insurancePoliciesFor(vehicleId);
    if (!alive)
        co_return;
    const std::optional<Vehicle> vehicle = co_await firstDelivery(repository->watchVehicle(from, vehicleId));
    if (!alive)
        co_return;
    const QDate today = services.clock().localToday();
    std::optional<InsurancePolicyRecord> policy = pickRelevantPolicy(
        policies, &InsurancePolicyRecord::startDate, &InsurancePolicyRecord::endDate, today);
    if (!policy)
        showNotice(from, InsuranceEditScreen::tr("No insurance policy recorded for this vehicle yet - add one."));
    auto *screen = new InsuranceEditScreen(services, std::move(policy), vehicleId,
                                           vehicle ? vehicle->insuranceDue : std::nullopt);
    co_await Navigator::pushForResult(from, screen);
}

} // namespace

QFuture<void> openInsuranceForVehicle(const ShellServices &services, QWidget *from, const QString &vehicleId)
{
    return toFuture(openForVehicle(services, from, vehicleId));
}

} // namespace peld
