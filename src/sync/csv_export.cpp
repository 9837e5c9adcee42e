#include "sync/csv_export.h"

#include "core/money_text.h"
#include "frame/format/distance_format.h"
#include "frame/format/registration_format.h"
#include "store/fuel_record.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/vehicle.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace peld {

namespace {

QString unitWord(DistanceUnit unit) { return unit == DistanceUnit::km ? QStringLiteral("km") : QStringLiteral("miles"); }

QString inUnit(const char *title, const QString &unitOrCode)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(title), unitOrCode);
}

QString wholeCell(std::optional<qint64> value) { return value ? QString::number(*value) : QString(); }

QString distanceCell(std::optional<qint64> miles, DistanceUnit unit)
{
    return miles ? QString::number(milesToDisplay(*miles, unit)) : QString();
}

QString flagCell(bool flag) { return flag ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString vehicleName(const Vehicle &vehicle) { return vehicle.make + QLatin1Char(' ') + vehicle.model; }

// Texts compare lower-cased, code unit by code unit, with no locale collation.
bool lowerLess(const QString &a, const QString &b) { return a.toLower() < b.toLower(); }

// The vehicles of the record files, found by id (the first of equal ids).
class VehicleIndex {
public:
    explicit VehicleIndex(std::span<const Vehicle> vehicles)
    {
        for (const Vehicle &vehicle : vehicles) {
            if (!byId_.contains(vehicle.id))
                byId_.insert(vehicle.id, &vehicle);
        }
    }

    // Make and model, or empty for a vehicle not given.
    QString name(const QString &vehicleId) const
    {
        const Vehicle *vehicle = byId_.value(vehicleId);
        return vehicle ? vehicleName(*vehicle) : QString();
    }
    QString registration(const QString &vehicleId) const
    {
        const Vehicle *vehicle = byId_.value(vehicleId);
        return vehicle ? regOrNoReg(vehicle->registration) : QString();
    }

    // The two leading cells of a record line.
    QStringList cells(const QString &vehicleId) const
    {
        return {guardedCell(name(vehicleId)), guardedCell(registration(vehicleId))};
    }

private:
    QHash<QString, const Vehicle *> byId_;
};

// The records in file order: by lower-cased vehicle name, then by `date`, earliest
// first; equal keys keep the order given.
template <typename R>
std::vector<const R *> byVehicleThenDate(std::span<const R> records, const VehicleIndex &index,
                                         std::type_identity_t<QDateTime R::*> date)
{
    struct Keyed {
        QString name;
        const R *record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    for (const R &record : records)
        keyed.push_back({index.name(record.vehicleId).toLower(), &record});
    std::stable_sort(keyed.begin(), keyed.end(), [date](const Keyed &a, const Keyed &b) {
        if (a.name != b.name)
            return a.name < b.name;
        return a.record->*date < b.record->*date;
    });
    std::vector<const R *> sorted;
    sorted.reserve(keyed.size());
    for (const Keyed &k : keyed)
        sorted.push_back(k.record);
    return sorted;
}

} // namespace

QString csvCell(const QString &cell)
{
    static const QString special = QStringLiteral(",\"\n\r");
    if (std::none_of(cell.begin(), cell.end(), [](QChar c) { return special.contains(c); }))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString toCsv(const QStringList &header, const std::vector<QStringList> &rows)
{
    QString text;
    auto line = [&text](const QStringList &cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += csvCell(cells[i]);
        }
        text += QLatin1String("\r\n");
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
    return text;
}

QString isoDate(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return {};
    return date->toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString guardedCell(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (formulaStarts.contains(text->front()))
        return QLatin1Char('\'') + *text;
    return *text;
}

QString quantityCell(double quantity)
{
    if (!std::isfinite(quantity))
        return {};
    // Fixed notation keeps spreadsheets from reading an exponent; the largest double
    // needs 309 digits.
    std::array<char, 512> buffer{};
    const std::to_chars_result written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), quantity, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), written.ptr - buffer.data());
    if (!text.contains(QLatin1Char('.')))
        text += QLatin1String(".0");
    return text;
}

QString moneyCell(std::optional<qint64> pence) { return pence ? penceToPoundsText(*pence) : QString(); }

QString vehiclesCsv(std::span<const Vehicle> vehicles, const QString &currencyCode, DistanceUnit unit)
{
    const QStringList header = {
        QStringLiteral("Type"),
        QStringLiteral("Make"),
        QStringLiteral("Model"),
        QStringLiteral("Gen/Variant/Trim/Edition/Engine"),
        QStringLiteral("Registration"),
        QStringLiteral("VIN"),
        QStringLiteral("Year"),
        QStringLiteral("Colour"),
        QStringLiteral("Fuel type"),
        QStringLiteral("Engine cc"),
        QStringLiteral("Gearbox"),
        QStringLiteral("Drive"),
        QStringLiteral("Doors"),
        QStringLiteral("Owned"),
        QStringLiteral("MOT due"),
        QStringLiteral("Tax due"),
        QStringLiteral("Insurance due"),
        QStringLiteral("Service due"),
        inUnit("Service due mileage", unitWord(unit)),
        QStringLiteral("Sold date"),
        QStringLiteral("SORN date"),
        QStringLiteral("Purchase date"),
        inUnit("Purchase price", currencyCode),
        inUnit("Sale price", currencyCode),
    };
    std::vector<const Vehicle *> sorted;
    sorted.reserve(vehicles.size());
    for (const Vehicle &vehicle : vehicles)
        sorted.push_back(&vehicle);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Vehicle *a, const Vehicle *b) { return lowerLess(vehicleName(*a), vehicleName(*b)); });

    std::vector<QStringList> rows;
    rows.reserve(sorted.size());
    for (const Vehicle *v : sorted) {
        rows.push_back({
            guardedCell(v->vehicleType),
            guardedCell(v->make),
            guardedCell(v->model),
            guardedCell(v->variant),
            guardedCell(regOrNoReg(v->registration)),
            guardedCell(v->vin),
            QString::number(v->yearManufactured),
            guardedCell(v->colour),
            guardedCell(v->engineType),
            wholeCell(v->engineCapacityCc),
            guardedCell(v->gearbox),
            guardedCell(v->drive),
            wholeCell(v->doors),
            flagCell(v->owned),
            isoDate(v->motDue),
            isoDate(v->taxDue),
            isoDate(v->insuranceDue),
            isoDate(v->serviceDue),
            distanceCell(v->serviceDueMileage, unit),
            isoDate(v->soldDate),
            isoDate(v->sornDate),
            isoDate(v->purchaseDate),
            moneyCell(v->purchasePricePence),
            moneyCell(v->salePricePence),
        });
    }
    return toCsv(header, rows);
}

QString fuelCsv(std::span<const Vehicle> vehicles, std::span<const FuelRecord> records, const QString &currencyCode,
                DistanceUnit unit)
{
    const QStringList header = {
        QStringLiteral("Vehicle"),
        QStringLiteral("Registration"),
        QStringLiteral("Date"),
        QStringLiteral("Kind"),
        inUnit("Odometer", unitWord(unit)),
        QStringLiteral("Quantity (litres / kWh)"),
        inUnit("Cost", currencyCode),
        QStringLiteral("Filled to full"),
        QStringLiteral("Place"),
    };
    const VehicleIndex index(vehicles);
    std::vector<QStringList> rows;
    for (const FuelRecord *f : byVehicleThenDate(records, index, &FuelRecord::date)) {
        // The kind arrives by sync like any text, so it is guarded too.
        rows.push_back(index.cells(f->vehicleId)
                       << isoDate(f->date) << guardedCell(f->kind) << distanceCell(f->mileage, unit)
                       << quantityCell(f->quantity) << moneyCell(f->costPence) << flagCell(f->isFull)
                       << guardedCell(f->place));
    }
    return toCsv(header, rows);
}

QString servicesCsv(std::span<const Vehicle> vehicles, std::span<const ServiceRecord> records,
                    const QString &currencyCode, DistanceUnit unit)
{
    const QStringList header = {
        QStringLiteral("Vehicle"),
        QStringLiteral("Registration"),
        QStringLiteral("Date"),
        inUnit("Odometer", unitWord(unit)),
        inUnit("Cost", currencyCode),
        QStringLiteral("Garage"),
        QStringLiteral("Notes"),
    };
    const VehicleIndex index(vehicles);
    std::vector<QStringList> rows;
    for (const ServiceRecord *s : byVehicleThenDate(records, index, &ServiceRecord::date)) {
        rows.push_back(index.cells(s->vehicleId) << isoDate(s->date) << distanceCell(s->mileage, unit)
                                                 << moneyCell(s->costPence) << guardedCell(s->garage)
                                                 << guardedCell(s->notes));
    }
    return toCsv(header, rows);
}

QString insuranceCsv(std::span<const Vehicle> vehicles, std::span<const InsurancePolicyRecord> policies,
                     const QString &currencyCode)
{
    const QStringList header = {
        QStringLiteral("Vehicle"),
        QStringLiteral("Registration"),
        QStringLiteral("Company"),
        QStringLiteral("Policy number"),
        QStringLiteral("Policy type"),
        QStringLiteral("Start date"),
        QStringLiteral("End date"),
        inUnit("Annual cost", currencyCode),
        QStringLiteral("Claims phone"),
        QStringLiteral("Claims email"),
        QStringLiteral("Claims website"),
        QStringLiteral("Notes"),
    };
    const VehicleIndex index(vehicles);
    std::vector<QStringList> rows;
    for (const InsurancePolicyRecord *p : byVehicleThenDate(policies, index, &InsurancePolicyRecord::startDate)) {
        rows.push_back(index.cells(p->vehicleId)
                       << guardedCell(p->company) << guardedCell(p->policyNumber) << guardedCell(p->policyType)
                       << isoDate(p->startDate) << isoDate(p->endDate) << moneyCell(p->annualCostPence)
                       << guardedCell(p->claimsPhone) << guardedCell(p->claimsEmail) << guardedCell(p->claimsWebsite)
                       << guardedCell(p->notes));
    }
    return toCsv(header, rows);
}

} // namespace peld
