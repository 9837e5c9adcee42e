/*
 * Builds a fixed sample data set relative to a given local day: garages, vehicles with their
 * service, fuel, insurance and photo records, and two breakdown covers. Static tables hold each
 * vehicle's details as day offsets from today. buildSampleData() turns them into records whose ids
 * come from each vehicle key, so builds on the same day give the same set. Service records refer
 * to garages by table index. Photos come with a drawing spec rather than image data.
 */
#include "frame/sample/sample_data.h"

#include "core/rounding.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <optional>

namespace peld {

namespace {

using Days = std::optional<int>;
// A missing day offset: that due date or event does not exist for the vehicle.
constexpr Days none = std::nullopt;

// One sample vehicle: fixed details, day offsets from today, and money in pence. Due offsets are
// ahead when positive and overdue when negative; soldDaysAgo, sornDaysAgo and ownedDays count
// back. `garage` and `insurer` index kGarages and kInsurers.
struct VehicleSpec {
    const char *key;
    const char *vehicleType;
    const char *make;
    const char *model;
    const char *variant; // nullptr: none
    const char *engineType;
    std::optional<qint64> engineCapacityCc;
    const char *gearbox;
    const char *drive;
    std::optional<qint64> doors;
    int yearManufactured;
    const char *registration;
    const char *colour;
    quint32 pictureColour;
    const char *pictureKind;
    qint64 odometer;
    qint64 milesPerYear;
    int ownedDays;
    qint64 purchasePricePence;
    // Must be below 4, the size of kGarages; it also forms the sample-garage id.
    int garage;
    // Must be below 3, the size of kInsurers.
    int insurer;
    Days motDue;
    Days taxDue;
    Days insuranceDue;
    Days serviceDue;
    std::optional<qint64> serviceDueMileage;
    Days soldDaysAgo;
    std::optional<qint64> salePricePence;
    Days sornDaysAgo;
    std::optional<qint64> yearlyInsurancePence;
    // Makes fill-ups charges at home, priced at 0.075 per unit.
    bool electric;
    // Adds fixed front and rear motorcycle tyre sizes and pressures in PSI.
    bool motorcycleTyres;
};

// clang-format off
const std::array<VehicleSpec, 10> kVehicles{{
    {"golf", "Car", "Volkswagen", "Golf", "1.5 TSI Life", "Petrol", 1498, "Manual", "FWD", 5, 2021, "SA21 MPL", "Blue",
     0xFF1E5AA8, "car", 28400, 6500, 1500, 1895000, 0, 0, 12, 40, 150, -9, 30000, none, std::nullopt, none, 38400, false, false},
    {"leaf", "Car", "Nissan", "Leaf", "e+ Tekna", "BEV", std::nullopt, "Auto", "FWD", 5, 2022, "SB22 MPL", "White",
     0xFFE9EEF2, "car", 15200, 5200, 900, 2150000, 1, 1, 300, 95, 260, 60, 20000, none, std::nullopt, none, 45200, true, false},
    {"defender", "Car", "Land Rover", "Defender 90", "TD5", "Diesel", 2495, "Manual", "AWD", 3, 2004, "SC04 MPL", "Green",
     0xFF4B6B3A, "car", 118000, 2500, 2900, 780000, 2, 0, none, none, none, none, std::nullopt, 400, 1150000, none, std::nullopt, false, false},
    {"tiger", "Motorcycle", "Triumph", "Tiger 900", "Rally Pro", "Petrol", 888, "Manual", "RWD", std::nullopt, 2023, "SD23 MPL", "Orange",
     0xFFD9661F, "motorcycle", 6900, 3800, 700, 1245000, 1, 2, -12, 18, 75, 25, 8000, none, std::nullopt, none, 41800, false, true},
    {"cb500", "Motorcycle", "Honda", "CB500F", "Project bike", "Petrol", 471, "Manual", "RWD", std::nullopt, 2016, "", "Red",
     0xFFB32D2D, "motorcycle", 21800, 1200, 200, 340000, 2, 0, none, none, none, none, std::nullopt, none, std::nullopt, 190, std::nullopt, false, false},
    {"transit", "Van / LGV / Pickup", "Ford", "Transit Custom", "2.0 EcoBlue 130 Limited", "Diesel", 1996, "Manual", "FWD", 4, 2020, "SE70 MPL", "Silver",
     0xFF8A949E, "van", 61300, 14000, 1800, 2290000, 0, 1, 70, 5, 33, -3, 65000, none, std::nullopt, none, 112000, false, false},
    {"daf", "HGV / Truck", "DAF", "XF 480", "Space Cab", "Diesel", 12902, "Auto", "RWD", 2, 2019, "SF19 MPL", "White",
     0xFFE9EEF2, "truck", 312000, 52000, 2500, 5800000, 3, 2, 21, 200, 100, 14, 320000, none, std::nullopt, none, 385000, false, false},
    {"ducato", "Motorhome", "Fiat", "Ducato Motorhome", "2.3 Multijet 6-berth", "Diesel", 2287, "Manual", "FWD", 3, 2018, "SG18 MPL", "Cream",
     0xFFE8DDC0, "motorhome", 34900, 2800, 2100, 4250000, 3, 0, 130, 160, 215, 90, 40000, none, std::nullopt, none, 78900, false, false},
    {"california", "Campervan", "Volkswagen", "California", "Ocean T6.1", "Diesel", 1968, "Auto", "AWD", 4, 2021, "SH21 MPL", "Grey",
     0xFF5D6B79, "campervan", 22700, 5000, 1000, 5395000, 0, 1, 200, 60, 55, -30, 24000, none, std::nullopt, none, 94300, false, false},
    {"tractor", "Tractor", "John Deere", "5075E", nullptr, "Diesel", 3029, "Manual", "AWD", std::nullopt, 2015, "SJ15 MPL", "Green",
     0xFF3E7D32, "tractor", 4200, 350, 3300, 2950000, 3, 2, none, none, 170, 45, 4500, none, std::nullopt, none, 21500, false, false},
}};
// clang-format on

struct GarageSpec {
    const char *name;
    const char *phone;
    const char *address;
    const char *notes;
    const char *role; // the local part of its e-mail address
};

// Positions matter: both a vehicle's garage index and the sample-garage-N ids use them.
const std::array<GarageSpec, 4> kGarages{{
    {"Hillside Motors", "01234 567801", "12 Mill Lane, Exampleton", "Main dealer-quality servicing.", "service"},
    {"Quick Fit Tyres and Exhausts", "01234 567802", "Unit 4, Trade Park, Exampleton",
     "Tyres, brakes and exhausts. Walk-ins welcome.", "bookings"},
    {"Old Forge Classics", "01234 567803", "The Old Forge, Sample Green", "Classic and older vehicles.", "workshop"},
    {"Northern Fleet Services", "01234 567804", "Depot Road, Exampleton", "HGV, motorhome and agricultural work.",
     "fleet"},
}};

struct InsurerSpec {
    const char *company;
    const char *policyType;
};

const std::array<InsurerSpec, 3> kInsurers{{
    {"Sample Mutual", "Comprehensive"},
    {"Example Direct", "Comprehensive"},
    {"Placeholder Cover", "Third Party Fire & Theft"},
}};

// Seven notes, picked by (key length + record number) mod 7.
const std::array<const char *, 7> kServiceNotes{
    "Interim service: oil and filter, checks",
    "Full service: oil, filters, brake fluid, checks",
    "Brake pads and discs replaced",
    "New tyres fitted and balanced",
    "Battery replaced",
    "Annual service and safety inspection",
    "Coolant and belts checked, minor service",
};

QString text(const char *s) { return QString::fromUtf8(s); }

std::optional<QString> optionalText(const char *s)
{
    // A null pointer (no variant) becomes nothing rather than an empty string.
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

// A made-up host under the top-level domain reserved for examples: the name's letters and
// digits in lower case.
QString exampleHost(const QString &name)
{
    // For example, "Two Words & Co" gives twowordsco.example; spaces and punctuation are dropped.
    QString host;
    for (QChar c : name)
        if (c.isLetterOrNumber())
            host += c.toLower();
    return host + QStringLiteral(".example");
}

QString insurerWebAddress(const InsurerSpec &insurer)
{
    // The scheme prefix is eight characters long, which the claims e-mail relies on when it cuts
    // it off.
    return QStringLiteral("https://") + exampleHost(text(insurer.company));
}

// Lightens one colour channel a third of the way (and a bit) towards white.
quint32 lighter(quint32 argb)
{
    // Each channel moves 35% of its distance to 255, rounded half away from zero; for example, 100
    // becomes 100 + 155 × 0.35 = 154.25, then 154.
    auto channel = [](quint32 c) { return quint32(roundHalfAway(c + (255.0 - c) * 0.35)); };
    const quint32 r = channel((argb >> 16) & 0xFF);
    const quint32 g = channel((argb >> 8) & 0xFF);
    const quint32 b = channel(argb & 0xFF);
    // Alpha is forced to fully opaque, whatever the input's alpha.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

SampleDataSet buildSampleData(const QDateTime &localNow)
{
    const QDate day = localNow.date();
    // Only the local date is kept. Records sit at UTC midnight and noon on that date, so the
    // result does not depend on the time of day.
    const QDateTime today(day, QTime(0, 0), Qt::UTC);
    const QDateTime stamp(day, QTime(12, 0), Qt::UTC);
    // Offsets are whole 24-hour days in seconds; with a UTC base, no daylight-saving shift creeps
    // in.
    auto fromToday = [&today](int days) { return today.addSecs(qint64(days) * 24 * 3600); };
    auto fromTodayOpt = [&](Days days) { return days ? std::optional<QDateTime>(fromToday(*days)) : std::nullopt; };

    SampleDataSet set;

    for (int i = 0; i < int(kGarages.size()); ++i) {
        const GarageSpec &g = kGarages[i];
        Garage garage;
        garage.id = QStringLiteral("sample-garage-%1").arg(i);
        garage.name = text(g.name);
        garage.phone = text(g.phone);
        // The e-mail is the role, an at sign, then the host made from the garage name.
        garage.email = text(g.role) + QLatin1Char('@') + exampleHost(text(g.name));
        garage.address = text(g.address);
        garage.notes = text(g.notes);
        garage.createdAt = stamp;
        garage.updatedAt = stamp;
        set.garages << garage;
    }

    for (const VehicleSpec &spec : kVehicles) {
        const QString key = text(spec.key);
        const int keyLength = int(key.size());
        // Ids derive from the key alone, so keys must be unique for ids to be unique.
        const QString id = QStringLiteral("sample-") + key;

        Vehicle v;
        v.id = id;
        v.vehicleType = text(spec.vehicleType);
        v.make = text(spec.make);
        v.model = text(spec.model);
        v.variant = optionalText(spec.variant);
        v.engineType = text(spec.engineType);
        v.engineCapacityCc = spec.engineCapacityCc;
        v.gearbox = text(spec.gearbox);
        v.drive = text(spec.drive);
        v.doors = spec.doors;
        v.yearManufactured = spec.yearManufactured;
        v.registration = text(spec.registration);
        v.colour = text(spec.colour);
        if (spec.soldDaysAgo)
            v.soldDate = fromToday(-*spec.soldDaysAgo);
        if (spec.sornDaysAgo)
            v.sornDate = fromToday(-*spec.sornDaysAgo);
        v.purchasePricePence = spec.purchasePricePence;
        v.salePricePence = spec.salePricePence;
        v.purchaseDate = fromToday(-spec.ownedDays);
        // A vehicle counts as owned exactly when it has no sold date; SORN leaves it owned.
        v.owned = !v.soldDate;
        v.motDue = fromTodayOpt(spec.motDue);
        v.taxDue = fromTodayOpt(spec.taxDue);
        v.insuranceDue = fromTodayOpt(spec.insuranceDue);
        v.serviceDue = fromTodayOpt(spec.serviceDue);
        v.serviceDueMileage = spec.serviceDueMileage;
        if (spec.motorcycleTyres) {
            v.tyreSizeFront = QStringLiteral("110/80 R19");
            v.tyreSizeRear = QStringLiteral("150/70 R17");
            v.tyrePressureFront = 36.0;
            v.tyrePressureRear = 42.0;
            v.tyrePressureFrontUnit = QStringLiteral("PSI");
            v.tyrePressureRearUnit = QStringLiteral("PSI");
        }
        v.createdAt = stamp;
        v.updatedAt = stamp;
        set.vehicles << v;

        // Services, newest first, every 240 days back to shortly before it was bought.
        int newestAge = 0;
        // The newest service is 90 days before a sale, or 120 days back without a service due.
        // Otherwise it is 330 minus the days to the next due service, held to 60..400; for
        // example, due in -9 gives 339 and due in 60 gives 270.
        if (spec.soldDaysAgo)
            newestAge = *spec.soldDaysAgo + 90;
        else if (!spec.serviceDue)
            newestAge = 120;
        else
            newestAge = std::clamp(330 - *spec.serviceDue, 60, 400);
        for (int j = 0; j < 5; ++j) {
            const int age = newestAge + 240 * j;
            // The first service is always made; later ones stop once they fall over 120 days
            // before purchase. For example, owned 700 days from age 305: 305, 545 and 785 are
            // kept, and 1025 passes 820 and stops.
            if (j > 0 && age > spec.ownedDays + 120)
                break;
            ServiceRecord s;
            s.id = QStringLiteral("%1-svc%2").arg(id).arg(j);
            s.vehicleId = id;
            s.date = fromToday(-age);
            // The odometer minus the yearly miles scaled by age, held to 0..9999999; for example,
            // 28400 with 6500 a year at 339 days gives 28400 − 6037 = 22363.
            s.mileage = std::clamp<qint64>(spec.odometer - roundHalfAway(age * double(spec.milesPerYear) / 365.0), 0,
                                           9999999);
            // Cost steps through nine values from 9500 to 61500 pence; for example, key length 4
            // with j 0 gives 9500 + 6500 × 4 = 35500.
            s.costPence = 9500 + 6500 * ((keyLength + 7 * j) % 9);
            s.garage = text(kGarages[spec.garage].name);
            s.garageId = QStringLiteral("sample-garage-%1").arg(spec.garage);
            s.notes = text(kServiceNotes[(keyLength + j) % 7]);
            s.createdAt = s.date;
            s.updatedAt = s.date;
            set.serviceRecords << s;
        }

        // Eight fill-ups over the last five months, for vehicles still on the road.
        const QString kind = text(spec.pictureKind);
        // Fill-ups go only to vehicles that are not sold, not SORN and not tractors.
        if (!spec.soldDaysAgo && !spec.sornDaysAgo && kind != QLatin1String("tractor")) {
            for (int j = 0; j < 8; ++j) {
                // Ages run 151, 130, and so on down to 4 days back, three weeks apart.
                const int age = 151 - 21 * j;
                FuelRecord f;
                f.id = QStringLiteral("%1-fuel%2").arg(id).arg(j);
                f.vehicleId = id;
                f.date = fromToday(-age);
                f.kind = storedFuelKind(spec.electric ? FuelKind::charge : FuelKind::fuel);
                f.mileage = spec.odometer - roundHalfAway(double(spec.milesPerYear) * age / 365.0);
                // Electric gets 34, 38 or 42; motorcycles 12.5 or 13.5; trucks 310 rising by 3;
                // others 38 to 44.
                if (spec.electric)
                    f.quantity = 34 + 4 * (j % 3);
                else if (kind == QLatin1String("motorcycle"))
                    f.quantity = 12.5 + (j % 2);
                else if (kind == QLatin1String("truck"))
                    f.quantity = 310 + 3 * j;
                else
                    f.quantity = 38 + 2 * (j % 4);
                // Diesel is matched on the exact engine type text, and every other engine gets
                // 1.41.
                const double pricePerUnit = spec.electric ? 0.075
                                            : v.engineType == QLatin1String("Diesel") ? 1.49
                                                                                      : 1.41;
                // Cost in pence, rounded; for example, 40 units at 1.41 gives 5640.
                f.costPence = roundHalfAway(pricePerUnit * f.quantity * 100);
                f.isFull = true;
                f.place = spec.electric ? QStringLiteral("Home charger") : QStringLiteral("Sample Forecourt");
                f.createdAt = f.date;
                f.updatedAt = f.date;
                set.fuelRecords << f;
            }
        }

        // Last year's policy and the current one.
        if (spec.insuranceDue && spec.yearlyInsurancePence) {
            // Reached only when the vehicle has both an insurance due date and a yearly cost.
            const InsurerSpec &insurer = kInsurers[spec.insurer];
            const QString web = insurerWebAddress(insurer);
            // The 0 is literal, so a four-letter key gives 04 and a ten-letter key gives 010; the
            // policy's 1 or 2 is appended later.
            const QString numberStem =
                QStringLiteral("SMP-%1-0%2").arg(key.left(3).toUpper()).arg(keyLength);
            const QDateTime currentEnd = fromToday(*spec.insuranceDue);
            // Each policy spans 365 days counting both ends, and the previous one ends the day
            // before the current one starts.
            const QDateTime currentStart = currentEnd.addDays(-364);
            const QDateTime previousEnd = currentStart.addDays(-1);
            const QDateTime previousStart = previousEnd.addDays(-364);
            for (int j = 0; j < 2; ++j) {
                InsurancePolicyRecord p;
                p.id = QStringLiteral("%1-pol%2").arg(id).arg(j);
                p.vehicleId = id;
                p.company = text(insurer.company);
                p.policyNumber = numberStem + QString::number(j + 1);
                p.policyType = text(insurer.policyType);
                p.startDate = j == 0 ? previousStart : currentStart;
                p.endDate = j == 0 ? previousEnd : currentEnd;
                p.claimsPhone = QStringLiteral("0800 000 0001");
                // Dropping the eight-character scheme leaves the host for the e-mail domain.
                p.claimsEmail = QStringLiteral("claims@") + web.mid(8);
                p.claimsWebsite = web;
                // Last year's cost is 93% of this year's, rounded; for example, 38400 gives 35712.
                p.annualCostPence = j == 0 ? roundHalfAway(*spec.yearlyInsurancePence * 0.93)
                                           : *spec.yearlyInsurancePence;
                if (j == 1 && key == QLatin1String("golf"))
                    p.notes = QStringLiteral("No claims discount protected.");
                p.createdAt = p.startDate;
                p.updatedAt = p.startDate;
                set.insurancePolicies << p;
            }
        }

        // One photo per vehicle, two for the golf key; the first is the main one.
        const int photoCount = key == QLatin1String("golf") ? 2 : 1;
        for (int j = 0; j < photoCount; ++j) {
            VehiclePhoto photo;
            photo.id = QStringLiteral("%1-photo%2").arg(id).arg(j);
            photo.vehicleId = id;
            photo.fileName = QStringLiteral("%1-%2.png").arg(id).arg(j);
            photo.isMain = j == 0;
            // The second photo is one second newer, so ordering by time is fixed.
            photo.createdAt = stamp.addSecs(j);
            photo.updatedAt = photo.createdAt;
            set.photos << photo;
            // The record holds only a file name; the matching spec gives the kind and colour to
            // draw it, lighter for the second photo.
            set.photoSpecs << SamplePhotoSpec{photo.fileName, kind,
                                              j == 0 ? spec.pictureColour : lighter(spec.pictureColour)};
        }
    }

    // Two covers: one renews in 48 days and one was due 5 days ago.
    BreakdownCover first;
    first.id = QStringLiteral("sample-cover0");
    first.provider = QStringLiteral("Roadside Rescue (sample)");
    first.membershipNumber = QStringLiteral("RR-000-1234");
    first.serviceTypes = QStringLiteral("Roadside, Recovery, Home start");
    first.renewalDate = fromToday(48);
    first.emergencyPhone = QStringLiteral("0800 000 0002");
    first.createdAt = stamp;
    first.updatedAt = stamp;
    BreakdownCover second;
    second.id = QStringLiteral("sample-cover1");
    second.provider = QStringLiteral("Highway Assist (sample)");
    second.membershipNumber = QStringLiteral("HA-987-6543");
    second.serviceTypes = QStringLiteral("Roadside, Onward travel");
    second.renewalDate = fromToday(-5);
    second.emergencyPhone = QStringLiteral("0800 000 0003");
    second.createdAt = stamp;
    second.updatedAt = stamp;
    set.breakdownCovers << first << second;

    return set;
}

} // namespace peld
