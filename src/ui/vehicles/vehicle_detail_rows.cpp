#include "ui/vehicles/vehicle_detail_rows.h"

#include "frame/format/date_format.h"
#include "frame/format/distance_format.h"
#include "frame/format/money_format.h"
#include "frame/format/pressure_format.h"
#include "frame/format/registration_format.h"
#include "frame/preferences/app_preferences.h"
#include "store/table_schema.h"
#include "ui/common/due_shade.h"
#include "ui/common/icons.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/vehicles/detail_section.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace peld {

namespace {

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

VehicleDetailRows::VehicleDetailRows(const ShellServices &services, const Vehicle &vehicle,
                                     std::function<void()> openInsurance, QWidget *parent)
    : QWidget(parent), openInsurance_(std::move(openInsurance))
{
    auto *column = new QVBoxLayout(this);
    packTight(column);
    addDetailRows(column, vehicle, services);
    addDivider(column);
    addDueRows(column, vehicle, services);
    addDivider(column);
}

void VehicleDetailRows::addDetailRows(QVBoxLayout *column, const Vehicle &v, const ShellServices &services)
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
               formatMoney(services.preferences().currency, *v.purchasePricePence));
    if (v.salePricePence)
        addRow(column, fieldNameOf(&Vehicle::salePricePence), QStringLiteral("sell"), tr("Sale price"),
               formatMoney(services.preferences().currency, *v.salePricePence));
    if (v.purchaseDate)
        addRow(column, fieldNameOf(&Vehicle::purchaseDate), QStringLiteral("shopping_cart"), tr("Purchased"),
               formatDate(*v.purchaseDate));
    if (v.soldDate)
        addRow(column, fieldNameOf(&Vehicle::soldDate), QStringLiteral("sell"), tr("Sold"), formatDate(*v.soldDate));
    if (v.sornDate)
        addRow(column, fieldNameOf(&Vehicle::sornDate), QStringLiteral("do_not_disturb_on"), tr("SORN"),
               formatDate(*v.sornDate));
}

void VehicleDetailRows::addDueRows(QVBoxLayout *column, const Vehicle &v, const ShellServices &services)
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
                  *v.motDue, ReminderType::mot, services);
    if (v.taxDue)
        addDueRow(column, fieldNameOf(&Vehicle::taxDue), QStringLiteral("receipt_long"), tr("Tax due"),
                  *v.taxDue, ReminderType::tax, services);
    if (v.insuranceDue)
        addDueRow(column, fieldNameOf(&Vehicle::insuranceDue), QStringLiteral("shield"), tr("Insurance renewal"),
                  *v.insuranceDue, ReminderType::insurance, services, true);
    if (v.serviceDue)
        addDueRow(column, fieldNameOf(&Vehicle::serviceDue), QStringLiteral("build"), tr("Service due"),
                  *v.serviceDue, ReminderType::service, services);
    if (v.serviceDueMileage) {
        const DistanceUnit unit = services.preferences().distance.unit();
        addRow(column, fieldNameOf(&Vehicle::serviceDueMileage), QStringLiteral("speed"), tr("Service due at"),
               formatDistance(*v.serviceDueMileage, unit));
    }
}

void VehicleDetailRows::addRow(QVBoxLayout *column, const QString &key, const QString &icon, const QString &label,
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

void VehicleDetailRows::addDueRow(QVBoxLayout *column, const QString &key, const QString &icon, const QString &label,
                                  const QDateTime &due, ReminderType type, const ShellServices &services,
                                  bool opensInsurance)
{
    const bool opens = opensInsurance && bool(openInsurance_);
    OpeningRow *opener = opens ? new OpeningRow : nullptr;
    addRow(column, key, icon, label, formatDate(due), false, opener);
    QLabel *shown = values_.value(key);
    const int leadDays = services.preferences().leadTimes.daysFor(type);
    const DueColour colour = dueColour(due, leadDays, services.clock());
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
    connect(opener, &QAbstractButton::clicked, this, [this] { openInsurance_(); });
}

} // namespace peld
