#include "ui/records/insurance_screen.h"

#include "core/clock.h"
#include "core/settings_store.h"
#include "frame/format/date_format.h"
#include "frame/format/money_format.h"
#include "frame/preferences/app_preferences.h"
#include "frame/format/registration_format.h"
#include "store/vehicle_repository.h"
#include "ui/common/record_text.h"
#include "ui/common/vehicle_names.h"
#include "ui/common/app_bar.h"
#include "ui/common/icons.h"
#include "ui/common/list_row.h"
#include "ui/common/setting_switch_block.h"
#include "ui/common/status_colour.h"
#include "ui/common/text_blocks.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/card_list.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/kit/navigator.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/kit/record_card.h"

#include <QHash>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace peld {

namespace {

QString groupKey(const Vehicle &vehicle) { return (vehicle.make + u' ' + vehicle.model).toLower(); }

QString statusLabel(PolicyStatus status)
{
    switch (status) {
    case PolicyStatus::current:
        return InsuranceScreen::tr("Current");
    case PolicyStatus::expired:
        return InsuranceScreen::tr("Expired");
    case PolicyStatus::notStarted:
        return InsuranceScreen::tr("Not yet started");
    }
    return {};
}

StatusTone statusTone(PolicyStatus status)
{
    switch (status) {
    case PolicyStatus::current:
        return StatusTone::green;
    case PolicyStatus::expired:
        return StatusTone::grey;
    case PolicyStatus::notStarted:
        return StatusTone::orange;
    }
    return StatusTone::grey;
}

} // namespace

InsuranceScreen::InsuranceScreen(const ShellServices &services, LockAction onLock, QWidget *parent)
    : RecordListScreen({tr("Insurance"), tr("Add insurance policy"), QString()}, parent), services_(services),
      onLock_(std::move(onLock)),
      model_(new RecordListModel<InsuranceEntry>(
          [](const InsuranceEntry &entry) { return entry.policy.company; }, this)),
      vehicles_(services.repository().watchVehicles(this)),
      policies_(services.repository().watchInsurancePolicies(this)),
      message_(paragraph(QString())), footer_(new QWidget),
      switch_(new SettingSwitchBlock(QStringLiteral("tune"), tr("Only display current policies"),
                                     tr("Hides policies whose dates do not include today"), false,
                                     [this](bool on) { setOnlyCurrent(on); }))
{
    setObjectName(QStringLiteral("insuranceScreen"));
    QToolButton *logOut = appBar()->addActionButton(QStringLiteral("logout"), tr("Log out"));
    logOut->setObjectName(QStringLiteral("logOut"));
    connect(logOut, &QToolButton::clicked, this, [this] {
        if (onLock_)
            onLock_();
    });

    onlyCurrent_ = services_.settings().flag(QString::fromLatin1(onlyCurrentKey)).value_or(false);
    switch_->setValue(onlyCurrent_);

    showList(model_, [this](int row) { return makeCard(model_->at(row)); });
    message_->setObjectName(QStringLiteral("insuranceMessage"));
    message_->setAlignment(Qt::AlignCenter);
    setMargins(message_, Spacing::none, Spacing::padding::emptyList - Spacing::gap::items); // the column's own gap makes up the rest
    message_->hide();
    cards()->setHeader(message_);
    auto *footerLayout = new QVBoxLayout(footer_);
    noMargins(footerLayout);
    footerLayout->setSpacing(Spacing::gap::normal);
    footerLayout->addWidget(makeDivider());
    footerLayout->addWidget(switch_);
    footer_->hide();
    cards()->setFooter(footer_);

    for (WatchBase *watch : {static_cast<WatchBase *>(vehicles_), static_cast<WatchBase *>(policies_)}) {
        connect(watch, &WatchBase::updated, this, [this, watch] {
            (watch == vehicles_ ? vehiclesError_ : policiesError_).clear();
            refresh();
        });
        connect(watch, &WatchBase::failed, this, [this, watch](const QString &error) {
            (watch == vehicles_ ? vehiclesError_ : policiesError_) = error;
            refresh();
        });
    }
    refresh();
}

std::vector<InsuranceEntry> InsuranceScreen::entries(const std::vector<Vehicle> &vehicles,
                                                     const std::vector<InsurancePolicyRecord> &policies,
                                                     bool onlyCurrent, QDate today)
{
    QHash<QString, const Vehicle *> byId;
    for (const Vehicle &vehicle : vehicles)
        byId.insert(vehicle.id, &vehicle);
    std::vector<InsuranceEntry> kept;
    for (const InsurancePolicyRecord &policy : policies) {
        const Vehicle *vehicle = byId.value(policy.vehicleId);
        if (!vehicle)
            continue;
        const PolicyStatus status = policyStatusOn(policy.startDate, policy.endDate, today);
        if (onlyCurrent && status != PolicyStatus::current)
            continue;
        kept.push_back({policy.id, policy, *vehicle, status});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const InsuranceEntry &a, const InsuranceEntry &b) {
        const int byGroup = QString::compare(groupKey(a.vehicle), groupKey(b.vehicle), Qt::CaseSensitive);
        if (byGroup != 0)
            return byGroup < 0;
        return a.policy.startDate > b.policy.startDate;
    });
    return kept;
}

void InsuranceScreen::refresh()
{
    // The vehicles' failure first when both fail.
    if (!vehiclesError_.isEmpty() || !policiesError_.isEmpty()) {
        model_->fail(!vehiclesError_.isEmpty() ? vehiclesError_ : policiesError_);
        return;
    }
    if (!vehicles_->hasValue() || !policies_->hasValue())
        return;
    const std::vector<Vehicle> &vehicles = vehicles_->value();
    const std::vector<InsurancePolicyRecord> &policies = policies_->value();
    const QDate today = services_.clock().localToday();
    const std::size_t known = entries(vehicles, policies, false, today).size();
    const std::vector<InsuranceEntry> shown = entries(vehicles, policies, onlyCurrent_, today);

    QString text;
    if (known == 0 && vehicles.empty())
        text = tr("Add a vehicle first, then add its insurance here.");
    else if (known == 0)
        text = tr("No insurance recorded yet. Add a policy with the + button.");
    else if (shown.empty())
        text = tr("No current policies. Switch the option below off to see expired ones.");
    // With nothing recorded, the list's empty text says so, heard at the add button as on
    // every empty list. With only expired policies, the list shows its message over the
    // switch below it, and the message is heard as the keyboard enters the list.
    const QString listMessage = known == 0 ? QString() : text;
    message_->setText(listMessage);
    message_->setVisible(!listMessage.isEmpty());
    cards()->setAccessibleName(listMessage);
    footer_->setVisible(known > 0);
    model_->deliver(shown);
    scaffold()->setEmptyText(known == 0 ? text : QString());
}

QString InsuranceScreen::message() const
{
    if (scaffold()->page() == ListScaffold::Page::empty)
        return scaffold()->emptyLabel()->text();
    return message_->isVisibleTo(this) ? message_->text() : QString();
}

void InsuranceScreen::setOnlyCurrent(bool on)
{
    if (on == onlyCurrent_)
        return;
    onlyCurrent_ = on;
    switch_->setValue(on);
    refresh();
    // A flag that cannot be written stays set for as long as the screen is open.
    services_.settings().setFlag(QString::fromLatin1(onlyCurrentKey), on);
}

RecordCard *InsuranceScreen::makeCard(const InsuranceEntry &entry)
{
    const InsurancePolicyRecord &policy = entry.policy;
    auto *card = new RecordCard(QStringLiteral("shield"), policy.company);
    auto *status = new QLabel(statusLabel(entry.status));
    status->setObjectName(QStringLiteral("policyStatus"));
    paintStatus(status, statusTone(entry.status));
    card->addTrailing(status);

    const Vehicle &vehicle = entry.vehicle;
    QLabel *insured = card->addText(vehicleChoiceText(vehicle));
    insured->setStyleSheet(QStringLiteral("font-weight: 600;"));

    const RecordCard::LineOptions copy{&services_.platform().clipboard(), std::nullopt, {}, {}, std::nullopt, {}};
    card->addLine(QStringLiteral("sell"), tr("Policy number: %1").arg(isolated(policy.policyNumber)));
    card->addLine(QStringLiteral("category"), policy.policyType);
    card->addLine(QStringLiteral("calendar_today"),
                  tr("%1 to %2").arg(formatDate(policy.startDate), formatDate(policy.endDate)));
    card->addLine(QStringLiteral("phone"), policy.claimsPhone, copy);
    card->addLine(QStringLiteral("mail"), policy.claimsEmail, copy);
    card->addLine(QStringLiteral("public"), policy.claimsWebsite, copy);
    if (policy.annualCostPence) {
        const CurrencySetting &currency = services_.preferences().currency;
        card->addLine(currencyIconName(currency.currency().code),
                      tr("Latest annual renewal cost: %1").arg(formatMoney(currency, *policy.annualCostPence)));
    }
    card->addLine(QStringLiteral("notes"), policy.notes);
    // Heard as a summary of what it shows: who, how it stands, which vehicle, when it renews.
    card->setAccessibleName(tr("%1, %2, %3, renews %4")
                                .arg(isolated(policy.company), statusLabel(entry.status),
                                     isolated(vehicleChoiceText(vehicle)), formatDate(policy.endDate)));
    return card;
}

void InsuranceScreen::addRecord()
{
    if (!vehicles_->hasValue() || vehicles_->value().empty()) {
        showNotice(this, tr("Add a vehicle first, then add its insurance here."), NoticeKind::failure);
        return;
    }
    openForm(new InsuranceEditScreen(services_, std::nullopt));
}

void InsuranceScreen::openRecord(int row)
{
    openForm(new InsuranceEditScreen(services_, model_->at(row).policy));
}

void InsuranceScreen::deleteRecord(int row)
{
    const InsurancePolicyRecord &policy = model_->at(row).policy;
    removeRecord(policy.id, tr("Delete the %1 policy %2?").arg(isolated(policy.company), isolated(policy.policyNumber)),
                 tr("The %1 policy %2 deleted.").arg(isolated(policy.company), isolated(policy.policyNumber)),
                 [repository = &services_.repository(), id = policy.id] {
                         return repository->deleteInsurancePolicy(id);
                     });
}

} // namespace peld
