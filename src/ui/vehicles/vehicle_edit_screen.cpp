#include "ui/vehicles/vehicle_edit_screen.h"

#include "core/bound_task.h"
#include "core/clock.h"
#include "core/money_text.h"
#include "core/task_future.h"
#include "core/vehicle_type_names.h"
#include "frame/preferences/app_preferences.h"
#include "frame/format/distance_format.h"
#include "frame/format/form_text.h"
#include "frame/format/money_format.h"
#include "frame/format/pressure_format.h"
#include "frame/format/registration_format.h"
#include "frame/format/registration_input_formatter.h"
#include "records/vehicle_type_service.h"
#include "store/table_schema.h"
#include "store/vehicle_repository.h"
#include "ui/accessibility/announce.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/choice_box.h"
#include "ui/common/date_field.h"
#include "ui/common/text_blocks.h"
#include "ui/common/record_text.h"
#include "ui/common/wheel_guard.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>

namespace peld {

namespace {

const QString registrationLabel = QStringLiteral("Registration");

QStringList fuelTypes()
{
    return {QStringLiteral("Petrol"), QStringLiteral("Diesel"), QStringLiteral("Hydrogen"), QStringLiteral("BEV"),
            QStringLiteral("Hybrid")};
}

std::optional<QString> upper(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->toUpper();
}

// The pressure as its field shows it: "32", "2.4".
QString pressureText(std::optional<double> value)
{
    if (!value)
        return {};
    QString text = formatPressure(value, QStringLiteral("PSI"));
    text.chop(4);
    return text;
}

QString unitWord(DistanceUnit unit) { return unit == DistanceUnit::km ? QObject::tr("km") : QObject::tr("miles"); }

std::optional<QDate> dayOfStored(const std::optional<QDateTime> &stored)
{
    if (!stored || !stored->isValid())
        return std::nullopt;
    return stored->toUTC().date();
}

} // namespace

VehicleEditScreen::VehicleEditScreen(const ShellServices &services, std::optional<Vehicle> vehicle, QWidget *parent)
    : RecordFormScreen(vehicle ? tr("Edit vehicle") : tr("Add vehicle"), tr("Save"), parent), services_(services),
      vehicle_(std::move(vehicle))
{
    setObjectName(QStringLiteral("vehicleEditScreen"));
    const Vehicle *v = vehicle_ ? &*vehicle_ : nullptr;
    locationId_ = v ? v->locationId : std::nullopt;
    buildRegistration(v);
    buildOwned(v);
    buildTypeAndMake(v);
    buildModelAndVariant(v);
    buildEngine(v);
    buildDrivetrain(v);
    buildYear(v);
    buildVinAndColour(v);
    buildTyres(v);
    buildPrices(v);
    buildOwnershipDates(v);
    buildDueDates(v);
    buildLocation();

    finishForm(reg_);
    refreshRegistration();
    refreshCapacity();
    refreshSoldNote();
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { make_->offerFor(chosenItem(type_)); });
    make_->offerFor(chosenItem(type_));
}

void VehicleEditScreen::buildRegistration(const Vehicle *v)
{
    reg_ = lineEditor(v ? v->registration : QString());
    reg_->setObjectName(QStringLiteral("registration"));
    reg_->setValidator(new RegistrationInputFormatter(reg_));
    reg_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    reg_->setAccessibleName(registrationLabel);
    unknown_ = new QCheckBox(tr("Unknown"));
    unknown_->setObjectName(QStringLiteral("registrationUnknown"));
    unknown_->setChecked(v && startsUnknown(v->registration));
    unknown_->setFixedHeight(56);
    addLabelled(fieldNameOf(&Vehicle::registration), registrationLabel, withBeside(reg_, unknown_), FormField::required)
        ->setCheck([this] { return registrationProblem(reg_->text(), unknown_->isChecked()); });
    connect(reg_, &QLineEdit::returnPressed, this, &RecordFormScreen::submit);
    connect(unknown_, &QCheckBox::toggled, this, &VehicleEditScreen::refreshRegistration);
}

void VehicleEditScreen::buildOwned(const Vehicle *v)
{
    owned_ = new QCheckBox(tr("Currently owned"));
    owned_->setObjectName(QStringLiteral("owned"));
    owned_->setChecked(v ? v->owned : true);
    auto *ownedBox = stackedColumn({owned_, paragraph(tr("Untick once the vehicle has been sold"), "secondary")},
                                   Spacing::gap::tight);
    addWidget(ownedBox);
}

void VehicleEditScreen::buildTypeAndMake(const Vehicle *v)
{
    // The type: the built-ins, the owner's own, then a stored type that is in neither.
    QStringList types = VehicleTypeNames::builtIn();
    types += services_.vehicleTypeService().custom();
    const QString storedType = v ? VehicleTypeService::canonical(v->vehicleType) : QStringLiteral("Car");
    if (!storedType.isEmpty() && !types.contains(storedType))
        types.append(storedType);
    type_ = choiceEditor(types, storedType.isEmpty() ? std::nullopt : std::optional<QString>(storedType));
    type_->setObjectName(QStringLiteral("vehicleType"));
    FormField *type = addLabelled(fieldNameOf(&Vehicle::vehicleType), tr("Type"), type_, FormField::required);
    type->setCheck([this] { return requiredChoice(type_); });
    type->setHint(tr("Not in the list? Add your own types in Settings > Vehicle types."));

    // The make: picked from the list offered for the type.
    make_ = std::make_unique<MakeField>(services_, this, v ? v->make : QString());
    keep(fieldNameOf(&Vehicle::make), make_->field());
}

void VehicleEditScreen::buildModelAndVariant(const Vehicle *v)
{
    model_ = lineEditor(v ? v->model : QString());
    model_->setObjectName(QStringLiteral("model"));
    capitaliseAsTyped(model_, Capitals::words);
    addLabelled(fieldNameOf(&Vehicle::model), tr("Model"), model_, FormField::required)
        ->setCheck([this] { return requiredText(model_->text()); });
    variant_ = lineEditor(v ? v->variant.value_or(QString()) : QString());
    variant_->setObjectName(QStringLiteral("variant"));
    addLabelled(fieldNameOf(&Vehicle::variant), tr("Gen/Variant/Trim/Edition/Engine"), variant_)
        ->setCheck([this]() -> std::optional<QString> {
        if (variant_->text().trimmed().size() > 60)
            return tr("Keep it to 60 characters or fewer");
        return std::nullopt;
    });
}

void VehicleEditScreen::buildEngine(const Vehicle *v)
{
    fuel_ = choiceEditor(fuelTypes(), v ? std::optional<QString>(v->engineType) : std::nullopt);
    fuel_->setObjectName(QStringLiteral("fuelType"));
    addLabelled(fieldNameOf(&Vehicle::engineType), tr("Fuel type"), fuel_, FormField::required)
        ->setCheck([this] { return requiredChoice(fuel_); });
    capacity_ = digitsEditor(v && v->engineCapacityCc ? QString::number(*v->engineCapacityCc) : QString());
    capacity_->setObjectName(QStringLiteral("engineCapacity"));
    addLabelled(fieldNameOf(&Vehicle::engineCapacityCc), tr("Engine capacity (cc)"), capacity_)
        ->setCheck([this]() -> std::optional<QString> {
        if (!hasEngineCapacity(chosenItem(fuel_)) || capacity_->text().trimmed().isEmpty())
            return std::nullopt;
        if (!wholeNumber(capacity_->text(), 1, 20000))
            return tr("Enter a value in cc");
        return std::nullopt;
    });
    connect(fuel_, &QComboBox::currentIndexChanged, this, &VehicleEditScreen::refreshCapacity);
}

void VehicleEditScreen::buildDrivetrain(const Vehicle *v)
{
    gearbox_ = choiceEditor({QStringLiteral("Manual"), QStringLiteral("Auto")},
                            v ? std::optional<QString>(v->gearbox) : std::nullopt);
    gearbox_->setObjectName(QStringLiteral("gearbox"));
    addLabelled(fieldNameOf(&Vehicle::gearbox), tr("Gearbox"), gearbox_, FormField::required)
        ->setCheck([this] { return requiredChoice(gearbox_); });
    drive_ = choiceEditor({QStringLiteral("FWD"), QStringLiteral("RWD"), QStringLiteral("AWD")},
                          v ? std::optional<QString>(v->drive) : std::nullopt);
    drive_->setObjectName(QStringLiteral("drive"));
    addLabelled(fieldNameOf(&Vehicle::drive), tr("Drive"), drive_, FormField::required)
        ->setCheck([this] { return requiredChoice(drive_); });
    QStringList doorCounts;
    for (int i = 0; i <= 6; ++i)
        doorCounts << QString::number(i);
    doors_ = choiceEditor(doorCounts,
                          v && v->doors ? std::optional<QString>(QString::number(*v->doors)) : std::nullopt);
    doors_->setObjectName(QStringLiteral("doors"));
    addLabelled(fieldNameOf(&Vehicle::doors), tr("Doors"), doors_, FormField::required)
        ->setCheck([this] { return requiredChoice(doors_); });
}

void VehicleEditScreen::buildYear(const Vehicle *v)
{
    // No asterisk, though it must hold a year: the check below says so when it does not.
    const Clock &clock = services_.clock();
    year_ = digitsEditor(v && v->yearManufactured > 0 ? QString::number(v->yearManufactured) : QString());
    year_->setObjectName(QStringLiteral("year"));
    year_->setMaxLength(4);
    const int nextYear = clock.localToday().year() + 1;
    addLabelled(fieldNameOf(&Vehicle::yearManufactured), tr("Year manufactured"), year_)
        ->setCheck([this, nextYear]() -> std::optional<QString> {
        if (!wholeNumber(year_->text(), 1900, nextYear))
            return tr("Enter a year between 1900 and %1").arg(nextYear);
        return std::nullopt;
    });
}

void VehicleEditScreen::buildVinAndColour(const Vehicle *v)
{
    vin_ = lineEditor(v ? v->vin.value_or(QString()) : QString());
    vin_->setObjectName(QStringLiteral("vin"));
    capitaliseAsTyped(vin_, Capitals::all);
    addLabelled(fieldNameOf(&Vehicle::vin), tr("VIN"), vin_);
    colour_ = lineEditor(v ? v->colour : QString());
    colour_->setObjectName(QStringLiteral("colour"));
    capitaliseAsTyped(colour_, Capitals::words);
    addLabelled(fieldNameOf(&Vehicle::colour), tr("Colour"), colour_, FormField::required)
        ->setCheck([this] { return requiredText(colour_->text()); });
}

void VehicleEditScreen::buildTyres(const Vehicle *v)
{
    tyreFront_ = lineEditor(v ? v->tyreSizeFront.value_or(QString()) : QString());
    tyreFront_->setObjectName(QStringLiteral("tyreSizeFront"));
    capitaliseAsTyped(tyreFront_, Capitals::all);
    addLabelled(fieldNameOf(&Vehicle::tyreSizeFront), tr("Tyre size front"), tyreFront_);
    tyreRear_ = lineEditor(v ? v->tyreSizeRear.value_or(QString()) : QString());
    tyreRear_->setObjectName(QStringLiteral("tyreSizeRear"));
    capitaliseAsTyped(tyreRear_, Capitals::all);
    addLabelled(fieldNameOf(&Vehicle::tyreSizeRear), tr("Tyre size rear"), tyreRear_);
    pressureRow(fieldNameOf(&Vehicle::tyrePressureFront), tr("Tyre pressure front"),
                v ? v->tyrePressureFront : std::nullopt, v ? v->tyrePressureFrontUnit : std::nullopt, &pressureFront_,
                &unitFront_);
    pressureRow(fieldNameOf(&Vehicle::tyrePressureRear), tr("Tyre pressure rear"),
                v ? v->tyrePressureRear : std::nullopt, v ? v->tyrePressureRearUnit : std::nullopt, &pressureRear_,
                &unitRear_);
}

void VehicleEditScreen::buildPrices(const Vehicle *v)
{
    moneyRow(fieldNameOf(&Vehicle::purchasePricePence), tr("Purchase price"), v ? v->purchasePricePence : std::nullopt,
             &purchasePrice_);
    moneyRow(fieldNameOf(&Vehicle::salePricePence), tr("Sale price"), v ? v->salePricePence : std::nullopt,
             &salePrice_);
}

void VehicleEditScreen::buildOwnershipDates(const Vehicle *v)
{
    addDate(fieldNameOf(&Vehicle::purchaseDate), tr("Purchase date"), v ? v->purchaseDate : std::nullopt);
    addDate(fieldNameOf(&Vehicle::soldDate), tr("Sold date"), v ? v->soldDate : std::nullopt);
    soldNote_ = paragraph(tr("Marked as no longer owned"), "secondary");
    soldNote_->setObjectName(QStringLiteral("soldNote"));
    addWidget(soldNote_);
    connect(owned_, &QCheckBox::toggled, this, &VehicleEditScreen::refreshSoldNote);
}

void VehicleEditScreen::buildDueDates(const Vehicle *v)
{
    addDate(fieldNameOf(&Vehicle::sornDate), tr("SORN date"), v ? v->sornDate : std::nullopt);
    addDate(fieldNameOf(&Vehicle::motDue), tr("MOT due"), v ? v->motDue : std::nullopt);
    addDate(fieldNameOf(&Vehicle::taxDue), tr("Tax due"), v ? v->taxDue : std::nullopt);
    buildInsuranceRenewal();
    addDate(fieldNameOf(&Vehicle::serviceDue), tr("Service due"), v ? v->serviceDue : std::nullopt);

    // The service mileage in the chosen unit.
    const DistanceUnit unit = services_.preferences().distance.unit();
    mileage_ = digitsEditor(v ? milesToFieldText(v->serviceDueMileage, unit).value_or(QString()) : QString());
    mileage_->setObjectName(QStringLiteral("serviceDueMileage"));
    FormField *mileage = addLabelled(fieldNameOf(&Vehicle::serviceDueMileage),
                                     tr("Service due at mileage (%1)").arg(unitWord(unit)), mileage_);
    mileage->setCheck([this]() -> std::optional<QString> {
        if (mileage_->text().trimmed().isEmpty() || wholeNumber(mileage_->text(), 1, 9999999))
            return std::nullopt;
        return tr("Enter a mileage");
    });
}

void VehicleEditScreen::buildInsuranceRenewal()
{
    insurance_ = std::make_unique<InsuranceRenewalField>(
        services_, this, vehicle_ ? std::optional<QString>(vehicle_->id) : std::nullopt,
        vehicle_ ? vehicle_->insuranceDue : std::nullopt);
    keep(fieldNameOf(&Vehicle::insuranceDue), insurance_->field());
}

void VehicleEditScreen::buildLocation()
{
    location_ = new ChoiceBox;
    location_->setObjectName(QStringLiteral("location"));
    location_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    location_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    location_->setMinimumContentsLength(16);
    location_->setFocusPolicy(Qt::StrongFocus);
    takeWheelOnlyWhenFocused(location_);
    FormField *location = addLabelled(fieldNameOf(&Vehicle::locationId), tr("Location"), location_);
    location->setHint(tr("Optional. Add locations under More > Locations first"));
    fillLocations({});
    auto *watch = services_.repository().watchLocations(this);
    connect(watch, &WatchBase::updated, this, [this, watch, location] {
        locationsLoaded_ = true;
        location->setHint(watch->value().empty() ? tr("Optional. Add locations under More > Locations first")
                                                 : tr("Optional. Where this vehicle is normally kept"));
        fillLocations(watch->value());
    });
}

FormField *VehicleEditScreen::addLabelled(const QString &key, const QString &label, QWidget *editor,
                                          FormField::Need need)
{
    return keep(key, new FormField(label, editor, need));
}

FormField *VehicleEditScreen::keep(const QString &key, FormField *field)
{
    fields_.insert(key, addField(field));
    return field;
}

DateField *VehicleEditScreen::addDate(const QString &key, const QString &label, const std::optional<QDateTime> &stored)
{
    const Clock &clock = services_.clock();
    dayOf_.insert(key, dayOfStored(stored));
    auto *field = new DateField(
        label, dayOfStored(stored), [this, key](std::optional<QDate> day) { setDate(key, day); }, clock);
    // Named by its column ("motDue"), for the automation hook.
    field->setObjectName(key);
    dates_.insert(key, field);
    addWidget(field);
    return field;
}

QLineEdit *VehicleEditScreen::moneyRow(const QString &key, const QString &label, std::optional<qint64> pence,
                                       QLineEdit **edit)
{
    *edit = moneyEditor(priceToEditText(pence).value_or(QString()), services_.preferences().currency.sign());
    (*edit)->setAccessibleName(label);
    QLineEdit *field = *edit;
    addLabelled(key, label, field)->setCheck([field] { return priceProblem(field->text()); });
    return field;
}

void VehicleEditScreen::pressureRow(const QString &key, const QString &label, std::optional<double> value,
                                    const std::optional<QString> &unit, QLineEdit **edit, QComboBox **unitChoice)
{
    *edit = lineEditor(pressureText(value));
    (*edit)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), *edit));
    (*edit)->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    (*edit)->setAccessibleName(label);
    const QString startUnit = unit == QLatin1String("Bar") ? QStringLiteral("Bar") : QStringLiteral("PSI");
    *unitChoice = choiceEditor({QStringLiteral("PSI"), QStringLiteral("Bar")}, startUnit);
    (*unitChoice)->setAccessibleName(tr("%1 unit").arg(label));
    QLineEdit *field = *edit;
    QComboBox *units = *unitChoice;
    addLabelled(key, label, withUnitBeside(field, units))->setCheck(
        [field, units] { return validatePressure(field->text(), units->currentText()); });
    connect(field, &QLineEdit::returnPressed, this, &RecordFormScreen::submit);
}

void VehicleEditScreen::setDate(const QString &key, std::optional<QDate> day)
{
    dayOf_.insert(key, day);
    if (DateField *field = dates_.value(key))
        field->setValue(day);
    if (key == fieldNameOf(&Vehicle::soldDate) && day) {
        const Clock &clock = services_.clock();
        if (utcMidnight(*day) <= utcMidnight(clock.localToday()))
            owned_->setChecked(false);
    }
    refreshSoldNote();
}

std::optional<QDateTime> VehicleEditScreen::dateOf(const QString &key) const
{
    const std::optional<QDate> day = dayOf_.value(key);
    if (!day)
        return std::nullopt;
    return utcMidnight(*day);
}

void VehicleEditScreen::refreshSoldNote()
{
    soldNote_->setVisible(dayOf_.value(fieldNameOf(&Vehicle::soldDate)) && !owned_->isChecked());
}

void VehicleEditScreen::refreshRegistration()
{
    const bool unknown = unknown_->isChecked();
    reg_->setEnabled(!unknown);
    if (FormField *field = fields_.value(fieldNameOf(&Vehicle::registration)))
        field->label()->setText(unknown ? registrationLabel : registrationLabel + QStringLiteral(" *"));
}

void VehicleEditScreen::refreshCapacity()
{
    FormField *field = fields_.value(fieldNameOf(&Vehicle::engineCapacityCc));
    if (!field)
        return;
    const bool asked = hasEngineCapacity(chosenItem(fuel_));
    // A field that comes with the fuel chosen is told, after the choice itself: the owner
    // moving on with Tab lands on it.
    const bool appears = asked && field->isHidden() && isVisible();
    // One that goes with it is told too: the owner would otherwise look for it in vain.
    const bool goes = !asked && !field->isHidden() && isVisible();
    field->setVisible(asked);
    const QString shown = tr("Engine capacity field shown below");
    const QString removed = tr("Engine capacity field removed");
    if (appears)
        announceTextAfter(this, shown, removed);
    if (goes)
        announceTextAfter(this, removed, shown);
}

void VehicleEditScreen::fillLocations(const std::vector<StorageLocation> &locations)
{
    // Rebuilt on every delivery, so a renamed location shows its new name; the held id
    // stays chosen while a location has it. Filling the list in is not a change of the
    // owner's.
    const bool changedBefore = hasChanges();
    const QSignalBlocker block(location_);
    location_->clear();
    location_->addItem(tr("None"), QString());
    int current = 0;
    for (const StorageLocation &place : locations) {
        // One line, the name and the type each isolated: neither turns the brackets. The
        // drop-down cuts what does not fit, and the tooltip holds it whole.
        const QString text = leftToRightStart(isolatedLine(place.name) + QStringLiteral(" (")
                                              + isolatedLine(place.locationType) + QLatin1Char(')'));
        location_->addItem(text, place.id);
        location_->setItemData(location_->count() - 1, plainToolTip(text), Qt::ToolTipRole);
        if (locationId_ && place.id == *locationId_)
            current = location_->count() - 1;
    }
    location_->setCurrentIndex(current);
    disconnect(location_, &QComboBox::activated, this, nullptr);
    connect(location_, &QComboBox::activated, this, [this](int index) {
        const QString id = location_->itemData(index).toString();
        locationId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    if (!changedBefore && isVisible())
        markUnchanged();
}

void VehicleEditScreen::checkFailed(const QList<FormField *> &failing)
{
    failed_.clear();
    for (FormField *field : failing)
        failed_ << field->editor()->accessibleName();
    // Bring the first failing field to a fifth of the way down the page.
    FormField *first = failing.constFirst();
    for (QWidget *w = first->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            const int y = first->mapTo(scroll->widget(), QPoint(0, 0)).y();
            QScrollBar *bar = scroll->verticalScrollBar();
            const int target = qBound(bar->minimum(), y - scroll->viewport()->height() / 5, bar->maximum());
            auto *animation = new QPropertyAnimation(bar, "value", bar);
            animation->setDuration(300);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            animation->setEndValue(target);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
            break;
        }
    }
    showNotice(this, failed_.isEmpty() ? tr("Not saved - please check the highlighted fields.")
                                        : tr("Not saved - please check: %1").arg(failed_.join(QStringLiteral(", "))),
               NoticeKind::failure);
}

VehicleDraft VehicleEditScreen::draft() const
{
    const DistanceUnit unit = services_.preferences().distance.unit();
    VehicleDraft d;
    d.vehicleType = type_->currentText();
    d.make = make_->edit()->text().trimmed();
    d.model = model_->text().trimmed();
    d.variant = emptyToNull(variant_->text());
    d.engineType = fuel_->currentText();
    if (hasEngineCapacity(d.engineType))
        d.engineCapacityCc = wholeNumber(capacity_->text(), 0, std::numeric_limits<qint64>::max());
    d.gearbox = gearbox_->currentText();
    d.drive = drive_->currentText();
    d.doors = wholeNumber(doors_->currentText(), 0, 6);
    d.yearManufactured = year_->text().trimmed().toLongLong();
    d.registration = registrationToSave(reg_->text(), unknown_->isChecked());
    d.vin = upper(emptyToNull(vin_->text()));
    d.colour = colour_->text().trimmed();
    d.motDue = dateOf(fieldNameOf(&Vehicle::motDue));
    d.taxDue = dateOf(fieldNameOf(&Vehicle::taxDue));
    d.serviceDue = dateOf(fieldNameOf(&Vehicle::serviceDue));
    d.insuranceDue = vehicle_ ? insurance_->due() : std::nullopt;
    d.serviceDueMileage = parseDistanceToMiles(mileage_->text(), unit);
    d.soldDate = dateOf(fieldNameOf(&Vehicle::soldDate));
    d.sornDate = dateOf(fieldNameOf(&Vehicle::sornDate));
    d.purchaseDate = dateOf(fieldNameOf(&Vehicle::purchaseDate));
    d.purchasePricePence = poundsToPence(purchasePrice_->text());
    d.salePricePence = poundsToPence(salePrice_->text());
    d.owned = owned_->isChecked();
    d.tyreSizeFront = upper(emptyToNull(tyreFront_->text()));
    d.tyreSizeRear = upper(emptyToNull(tyreRear_->text()));
    d.tyrePressureFront = parsePressure(pressureFront_->text());
    d.tyrePressureFrontUnit = d.tyrePressureFront ? std::optional<QString>(unitFront_->currentText()) : std::nullopt;
    d.tyrePressureRear = parsePressure(pressureRear_->text());
    d.tyrePressureRearUnit = d.tyrePressureRear ? std::optional<QString>(unitRear_->currentText()) : std::nullopt;
    d.locationId = locationId_;
    return d;
}

QFuture<QString> VehicleEditScreen::save() { return toFuture(write()); }

QCoro::Task<QString> VehicleEditScreen::write()
{
    const LifeGuard alive = guardedBy(this);
    // The policies may have moved the renewal date since the form opened.
    co_await insurance_->refresh();
    if (!alive)
        throw std::runtime_error("closed");
    co_return co_await services_.repository().saveVehicle(
        draft(), vehicle_ ? std::optional<QString>(vehicle_->id) : std::nullopt);
}

} // namespace peld
