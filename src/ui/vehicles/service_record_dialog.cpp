#include "ui/vehicles/service_record_dialog.h"

#include "ui/vehicles/mileage_field.h"

#include "core/bound_task.h"
#include "core/clock.h"
#include "frame/preferences/app_preferences.h"
#include "frame/format/distance_format.h"
#include "frame/format/form_text.h"
#include "frame/format/money_format.h"
#include "frame/format/money_input_formatter.h"
#include "store/vehicle_repository.h"
#include "ui/accessibility/accessible_widgets.h"
#include "ui/common/record_text.h"
#include "ui/common/choice_box.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/date_field.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/icons.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"
#include "ui/kit/form_dialog.h"
#include "ui/records/garage_edit_screen.h"
#include "ui/kit/navigator.h"
#include "ui/kit/record_list_model.h"

#include <QComboBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

namespace {

constexpr int contentWidth = 400;
constexpr int preferredHeight = 520;

DistanceUnit unitOf(const ShellServices &services)
{
    return services.preferences().distance.unit();
}

} // namespace

ServiceRecordDialog::ServiceRecordDialog(const ShellServices &services, QWidget *parent)
    : QDialog(parent), services_(services), day_(services.clock().localToday()),
      mileage_(mileageEditor(QStringLiteral("serviceMileage"))),
      cost_(lineEditor()), garage_(new ChoiceBox), notes_(linesEditor(3)),
      saveButton_(new QPushButton(tr("Save")))
{
    setObjectName(QStringLiteral("serviceRecordDialog"));
    garage_->setObjectName(QStringLiteral("serviceGarage"));
    setWindowTitle(tr("Add service record"));
    setWindowModality(Qt::WindowModal);

    date_ = recordDateField(&day_, services.clock());

    cost_->setValidator(new MoneyInputFormatter(cost_));
    cost_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    garage_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    garage_->setMinimumContentsLength(20);
    garage_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    garage_->setFocusPolicy(Qt::StrongFocus);

    const QString unit = unitOf(services) == DistanceUnit::km ? tr("km") : tr("miles");
    const QString sign = services.preferences().currency.sign();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    noMargins(column);
    column->setSpacing(Spacing::gap::section);
    column->addWidget(date_);
    FormField *mileage = form_.add(mileageField(tr("Mileage (%1)").arg(unit), mileage_));
    FormField *cost = form_.add(new FormField(tr("Cost (%1)").arg(sign), cost_));
    cost->setCheck([this] { return moneyProblem(cost_->text()); });
    auto *garage = new FormField(tr("Garage"), garage_);
    capitaliseAsTyped(notes_, Capitals::sentences);
    auto *notes = new FormField(tr("Notes"), notes_);
    for (FormField *field : {mileage, cost, garage, notes})
        column->addWidget(field);
    column->addStretch();

    saveButton_->setObjectName(QStringLiteral("save"));
    connect(saveButton_, &QPushButton::clicked, this, &ServiceRecordDialog::save);
    auto *title = new QLabel(windowTitle());
    layOutFormDialog(this, title, content, contentWidth, saveButton_);
    content_ = content;

    connect(garage_, &QComboBox::activated, this, &ServiceRecordDialog::chooseGarage);
    refreshGarageChoice();
    mileage_->setFocus();
    leaveCheck_.markUnchanged();
    loadGarages();
}

void ServiceRecordDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!sized_)
        sizeFormDialog(this, contentWidth, preferredHeight);
    sized_ = true;
}

QFuture<std::optional<ServiceRecordDraft>> ServiceRecordDialog::ask(const ShellServices &services, QWidget *parent)
{
    auto *dialog = new ServiceRecordDialog(services, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QFuture<std::optional<ServiceRecordDraft>> answer = dialogAnswer<std::optional<ServiceRecordDraft>>(
        dialog,
        [dialog](int result) { return result == QDialog::Accepted ? dialog->draft() : std::nullopt; },
        std::nullopt);
    returnFocusAfter(dialog);
    dialog->open();
    return answer;
}

QCoro::Task<void> ServiceRecordDialog::loadGarages()
{
    const LifeGuard alive = guardedBy(this);
    try {
        std::vector<Garage> garages = co_await firstDelivery(services_.repository().watchGarages(this));
        if (!alive)
            co_return;
        garages_ = std::move(garages);
        loaded_ = true;
        refreshGarageChoice();
    } catch (const std::exception &) {
        // The choice keeps offering "(none)" and adding a garage.
    }
}

void ServiceRecordDialog::refreshGarageChoice()
{
    const QSignalBlocker blocker(garage_);
    garage_->clear();
    garage_->addItem(tr("(none)"));
    int chosen = 0;
    for (const Garage &garage : garages_) {
        garage_->addItem(oneLine(garage.name));
        garage_->setItemData(garage_->count() - 1, garage.id, GarageIdRole);
        garage_->setItemData(garage_->count() - 1, plainToolTip(garage.name), Qt::ToolTipRole);
        if (chosenGarageId_ == garage.id)
            chosen = garage_->count() - 1;
    }
    garage_->addItem(materialIcon(QStringLiteral("add"), Theme::current().primary, 18), tr("Add a new garage..."));
    garage_->setItemData(garage_->count() - 1, true, AddGarageRole);
    garage_->setItemData(garage_->count() - 1, true, actionEntryRole);
    garage_->setCurrentIndex(chosen);
}

void ServiceRecordDialog::chooseGarage(int index)
{
    // The garage screen is open already: the drop-down may repeat the choice that opened
    // it (its list closing, the dialog hiding), which must not open a second one.
    if (addingGarage_)
        return;
    if (garage_->itemData(index, AddGarageRole).toBool()) {
        // The entry is an action, not a choice: the shown choice stays until a garage comes back.
        const int shown = chosenGarageId_ ? garage_->findData(*chosenGarageId_, GarageIdRole) : 0;
        garage_->setCurrentIndex(qMax(0, shown));
        addGarage();
        return;
    }
    const QVariant id = garage_->itemData(index, GarageIdRole);
    chosenGarageId_ = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
}

QCoro::Task<void> ServiceRecordDialog::addGarage()
{
    const LifeGuard alive = guardedBy(this);
    addingGarage_ = true;
    // The garage screen covers the window; the dialog waits out of its way, and the
    // window under it takes the keyboard (the window system gives it nothing when the
    // active dialog hides).
    hide();
    if (QWidget *under = parentWidget() ? parentWidget()->window() : nullptr)
        under->activateWindow();
    std::optional<QString> id;
    try {
        id = co_await Navigator::pushForResult(parentWidget(), new GarageEditScreen(services_, std::nullopt));
    } catch (const std::exception &) {
        id.reset();
    }
    if (!alive)
        co_return;
    addingGarage_ = false;
    // The garages as they are now, the new one chosen, before the dialog comes back: a
    // screen reader then hears the dialog once, on the drop-down's new choice, rather than
    // on "(none)" and then again.
    co_await loadGarages();
    if (!alive)
        co_return;
    if (id) {
        chosenGarageId_ = id;
        refreshGarageChoice();
    }
    show();
    raise();
    activateWindow();
    garage_->setFocus();
}

void ServiceRecordDialog::save()
{
    if (!form_.run().isEmpty())
        return;
    ServiceRecordDraft d;
    d.date = utcMidnight(day_);
    d.mileage = parseDistanceToMiles(mileage_->text(), unitOf(services_));
    d.costPence = moneyTextToPence(cost_->text());
    for (const Garage &garage : garages_) {
        if (chosenGarageId_ == garage.id) {
            d.garage = garage.name;
            d.garageId = garage.id;
        }
    }
    d.notes = emptyToNull(notes_->toPlainText());
    draft_ = d;
    accept();
}

void ServiceRecordDialog::reject()
{
    leaveCheck_.reject([this] { QDialog::reject(); });
}

} // namespace peld
