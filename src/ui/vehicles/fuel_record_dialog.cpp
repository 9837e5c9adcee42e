#include "ui/vehicles/fuel_record_dialog.h"

#include "core/clock.h"
#include "costs/fuel_statistics.h"
#include "frame/format/distance_format.h"
#include "frame/format/form_text.h"
#include "frame/format/money_format.h"
#include "frame/format/money_input_formatter.h"
#include "frame/preferences/app_preferences.h"
#include "ui/common/field_hint.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/date_field.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/icons.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/kit/form_dialog.h"
#include "ui/vehicles/mileage_field.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace peld {

namespace {

constexpr int contentWidth = 400;
constexpr int preferredHeight = 600;


DistanceUnit unitOf(const ShellServices &services)
{
    return services.preferences().distance.unit();
}

QString kindIcon(FuelKind kind)
{
    return kind == FuelKind::charge ? QStringLiteral("ev_station") : QStringLiteral("local_gas_station");
}

// "kindFuel", "kindCharge": the segment's name for the automation hook.
QString segmentName(FuelKind kind)
{
    return kind == FuelKind::charge ? QStringLiteral("kindCharge") : QStringLiteral("kindFuel");
}

} // namespace

std::optional<double> FuelRecordDialog::readQuantity(const QString &text)
{
    // The shape first, so nothing the number reader also takes ("inf", "nan", "1e3",
    // "0x10") gets through.
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)")));
    QString value = text.trimmed();
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!decimal.match(value).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double quantity = value.toDouble(&ok);
    if (!ok || !std::isfinite(quantity) || !(quantity > 0))
        return std::nullopt;
    return quantity;
}

FuelRecordDialog::FuelRecordDialog(const ShellServices &services, const Vehicle &vehicle, QWidget *parent)
    : QDialog(parent), services_(services), engineType_(vehicle.engineType),
      kind_(kindsFor(vehicle.engineType).constFirst()), day_(services.clock().localToday()), title_(new QLabel),
      mileage_(mileageEditor(QStringLiteral("fuelMileage"))), quantity_(lineEditor()), cost_(lineEditor()), place_(lineEditor()),
      full_(new QCheckBox), fullHint_(fieldHint(tr("Untick for a part fill"))),
      saveButton_(new QPushButton(tr("Save")))
{
    setObjectName(QStringLiteral("fuelRecordDialog"));
    setWindowModality(Qt::WindowModal);
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName(QStringLiteral("fuelDialogTitle"));

    date_ = recordDateField(&day_, services.clock());
    date_->setObjectName(QStringLiteral("fuelDate"));

    setUpEditors();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    noMargins(column);
    column->setSpacing(Spacing::gap::items);

    addKindSegments(column);
    addFields(column);
    addFullRow(column);
    column->addStretch();

    saveButton_->setObjectName(QStringLiteral("saveFuelRecord"));
    connect(saveButton_, &QPushButton::clicked, this, &FuelRecordDialog::save);
    layOutFormDialog(this, title_, content, contentWidth, saveButton_);

    // Tab follows the form down the screen: the segments, the date, then the fields.
    QList<QWidget *> order;
    for (QAbstractButton *segment : std::as_const(kindButtons_))
        order.append(segment);
    order << date_ << mileage_ << quantity_ << cost_ << place_ << full_;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    followKind();
    mileage_->setFocus();
    leaveCheck_.markUnchanged();
}

void FuelRecordDialog::setUpEditors()
{
    quantity_->setObjectName(QStringLiteral("fuelQuantity"));
    quantity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    cost_->setObjectName(QStringLiteral("fuelCost"));
    cost_->setValidator(new MoneyInputFormatter(cost_));
    cost_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    place_->setObjectName(QStringLiteral("fuelPlace"));
    capitaliseAsTyped(place_, Capitals::words);
    full_->setObjectName(QStringLiteral("fuelFull"));
    full_->setChecked(true);
}

void FuelRecordDialog::addKindSegments(QVBoxLayout *column)
{
    const QList<FuelKind> kinds = kindsFor(engineType_);
    if (kinds.size() > 1) {
        // Two segments, exactly one chosen.
        auto *segments = new QHBoxLayout;
        segments->setSpacing(Spacing::gap::none);
        auto *group = new QButtonGroup(this);
        group->setExclusive(true);
        for (const FuelKind kind : kinds) {
            auto *button = new QPushButton(kind == FuelKind::charge ? tr("Charge") : tr("Fuel"));
            button->setObjectName(segmentName(kind));
            button->setCheckable(true);
            button->setChecked(kind == kind_);
            button->setAutoDefault(false);
            button->setMinimumHeight(40);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setAccessibleName(kind == FuelKind::charge ? tr("Charge") : tr("Fuel"));
            followTheme(button, [button, kind] {
                const Theme &t = Theme::current();
                // The chosen segment's icon in the colour of its text.
                QIcon icon;
                for (const auto &[state, colour] : {std::pair{QIcon::Off, t.onSurface},
                                                    std::pair{QIcon::On, t.onSecondaryContainer}})
                    icon.addPixmap(materialPixmap(kindIcon(kind), colour, 18, button->devicePixelRatioF()),
                                   QIcon::Normal, state);
                button->setIcon(icon);
                const bool first = kind == FuelKind::fuel;
                button->setStyleSheet(
                    QStringLiteral("QPushButton { border: 1px solid %1; padding: 6px 12px; color: %2;"
                                   " background: transparent; border-%3-radius: 20px; border-%4-radius: 20px; }"
                                   "QPushButton:checked { background: %5; color: %6; }")
                        .arg(t.outline.name(), t.onSurface.name(), first ? QStringLiteral("top-left")
                                                                         : QStringLiteral("top-right"),
                             first ? QStringLiteral("bottom-left") : QStringLiteral("bottom-right"),
                             t.secondaryContainer.name(), t.onSecondaryContainer.name()));
            });
            group->addButton(button);
            segments->addWidget(button);
            kindButtons_.append(button);
            connect(button, &QPushButton::toggled, this, [this, kind](bool on) {
                if (on)
                    chooseKind(kind);
            });
        }
        column->addLayout(segments);
    }
}

void FuelRecordDialog::addFields(QVBoxLayout *column)
{
    column->addWidget(date_);
    const QString distanceWord = unitOf(services_) == DistanceUnit::km ? tr("km") : tr("miles");
    mileageField_ = form_.add(peld::mileageField(tr("Mileage (odometer, %1)").arg(distanceWord), mileage_));
    mileageField_->setHint(tr("Needed for efficiency figures"));
    quantityField_ = form_.add(new FormField(QString(), quantity_, FormField::required));
    quantityField_->setCheck([this]() -> std::optional<QString> {
        if (!readQuantity(quantity_->text()))
            return tr("Enter an amount");
        return std::nullopt;
    });
    const QString sign = services_.preferences().currency.sign();
    costField_ = form_.add(new FormField(tr("Total cost (%1)").arg(sign), cost_));
    costField_->setCheck([this] { return moneyProblem(cost_->text()); });
    placeField_ = form_.add(new FormField(QString(), place_));
    for (FormField *field : {mileageField_, quantityField_, costField_, placeField_})
        column->addWidget(field);
}

void FuelRecordDialog::addFullRow(QVBoxLayout *column)
{
    auto *fullRow = new QWidget;
    auto *fullGrid = new QVBoxLayout(fullRow);
    noMargins(fullGrid);
    fullGrid->setSpacing(Spacing::gap::tight);
    fullGrid->addWidget(full_);
    fullHint_->setIndent(full_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, full_)
                         + full_->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, full_));
    fullGrid->addWidget(fullHint_);
    column->addWidget(fullRow);
}

void FuelRecordDialog::chooseKind(FuelKind kind)
{
    if (kind == kind_ || !kindsFor(engineType_).contains(kind))
        return;
    kind_ = kind;
    for (QAbstractButton *button : std::as_const(kindButtons_))
        button->setChecked(button->objectName() == segmentName(kind));
    followKind();
}

void FuelRecordDialog::followKind()
{
    const bool charge = kind_ == FuelKind::charge;
    setWindowTitle(charge ? tr("Add charge") : tr("Add fill-up"));
    title_->setText(windowTitle());
    quantityField_->setLabel(tr("Quantity (%1)").arg(quantityUnit(kind_, engineType_)));
    placeField_->setLabel(charge ? tr("Where (e.g. Home, Ionity)") : tr("Station"));
    full_->setText(charge ? tr("Charged to usual level") : tr("Filled to full"));
    full_->setAccessibleDescription(fullHint_->text());
}

void FuelRecordDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!sized_)
        sizeFormDialog(this, contentWidth, preferredHeight);
    sized_ = true;
}

QFuture<std::optional<FuelRecordDraft>> FuelRecordDialog::ask(const ShellServices &services, const Vehicle &vehicle,
                                                              QWidget *parent)
{
    auto *dialog = new FuelRecordDialog(services, vehicle, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QFuture<std::optional<FuelRecordDraft>> answer = dialogAnswer<std::optional<FuelRecordDraft>>(
        dialog, [dialog](int result) { return result == QDialog::Accepted ? dialog->draft() : std::nullopt; },
        std::nullopt);
    returnFocusAfter(dialog);
    dialog->open();
    return answer;
}

void FuelRecordDialog::save()
{
    if (!form_.run().isEmpty())
        return;
    FuelRecordDraft d;
    d.date = utcMidnight(day_);
    d.kind = storedFuelKind(kind_);
    d.mileage = parseDistanceToMiles(mileage_->text(), unitOf(services_));
    d.quantity = *readQuantity(quantity_->text());
    d.costPence = moneyTextToPence(cost_->text());
    d.isFull = full_->isChecked();
    d.place = emptyToNull(place_->text());
    draft_ = d;
    accept();
}

void FuelRecordDialog::reject()
{
    leaveCheck_.reject([this] { QDialog::reject(); });
}

} // namespace peld
