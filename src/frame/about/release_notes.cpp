#include "frame/about/release_notes.h"

#include "core/app_version.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace peld {

namespace {

QList<qlonglong> versionParts(const QString &version)
{
    QList<qlonglong> parts;
    const QStringList texts = version.split(u'.');
    parts.reserve(texts.size());
    for (const QString &text : texts) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        parts.append(ok ? value : 0);
    }
    return parts;
}

} // namespace

const QList<ReleaseEntry> &releaseNotes()
{
    static const QList<ReleaseEntry> releases = {
        {"0.46.0", "2026-12-01", "Parking and storage locations; Vehicles by location report"},
        {"0.45.0", "2026-11-20", "Check for update button on the login screen; Skip this version removed"},
        {"0.44.0", "2026-11-19", "Check for updates when PELD opens; Owned tickbox no longer hidden"},
        {"0.43.0", "2026-11-16", "Try with sample data"},
        {"0.42.0", "2026-11-16", "Recovery code for a forgotten password"},
        {"0.41.1", "2026-11-12", "Fix: Sale pack missed the last service record"},
        {"0.41.0", "2026-11-11", "Sale pack with photos and service history"},
        {"0.40.0", "2026-11-09", "Request a feature or report an issue by email"},
        {"0.39.0", "2026-11-07", "New app icon; Release notes page"},
        {"0.38.0", "2026-11-06", "Automatic sync after unlock; Sync only on Wi-Fi option"},
        {"0.37.2", "2026-11-06", "Fix: Google Drive sign-in stopped after the code expired"},
        {"0.37.1", "2026-11-05", "Fix: OneDrive sync failed on large photo folders"},
        {"0.37.0", "2026-11-05", "Sync through Google Drive"},
        {"0.36.0", "2026-11-03", "Sync through OneDrive"},
        {"0.35.1", "2026-11-02", "Fix: Road tax reminder shown a day late"},
        {"0.30.3", "2026-10-28", "Fix: Kilometres rounded the wrong way on reports"},
        {"0.30.2", "2026-10-27", "Fix: Fuel economy ignored partial fills"},
        {"0.30.1", "2026-10-27", "Fix: Currency symbol missing on the running costs total"},
        {"0.30.0", "2026-10-27", "Running costs per month and per year"},
        {"0.29.0", "2026-10-27", "Charging records for electric vehicles"},
        {"0.28.0", "2026-10-27", "Fuel economy in miles per gallon or litres per 100 km"},
        {"0.27.0", "2026-10-26", "Export due dates as a calendar file"},
        {"0.26.1", "2026-10-26", "Fix: CSV export lost accented letters in spreadsheets"},
        {"0.26.0", "2026-10-26", "Export records as CSV files"},
        {"0.25.0", "2026-10-26", "Breakdown cover records"},
        {"0.24.3", "2026-10-26", "Fix: Dark theme text unreadable on the reports screen"},
        {"0.24.2", "2026-10-23", "Fix: Cancel in Delete all data erased everything"},
        {"0.24.1", "2026-10-23", "Fix: Lock screen accepted an empty password after an erase"},
        {"0.24.0", "2026-10-23", "Delete all data"},
        {"0.23.0", "2026-10-22", "Biometric unlock; Remember password option"},
        {"0.22.1", "2026-10-22", "Fix: Auto-lock ignored the chosen time"},
        {"0.22.0", "2026-10-22", "App password and auto-lock"},
        {"0.21.3", "2026-10-21", "Fix: Insurance due date not updated after a renewal"},
        {"0.21.2", "2026-10-21", "Fix: Photos rotated on some cameras"},
        {"0.21.1", "2026-10-21", "Fix: Document titles cut short in the list"},
        {"0.21.0", "2026-10-21", "Documents attached to vehicles"},
        {"0.20.5", "2026-10-21", "Fix: Tyre pressures shown without units"},
        {"0.20.4", "2026-10-21", "Fix: Vehicle list order changed after an edit"},
        {"0.20.2", "2026-10-20", "Fix: Registration search ignored spaces"},
        {"0.20.1", "2026-10-20", "Fix: Make list missed some motorcycle makes"},
        {"0.20.0", "2026-10-20", "Vehicle makes list with your own entries"},
        {"0.19.0", "2026-10-19", "Desktop notifications for due dates"},
        {"0.18.0", "2026-10-15", "Reports preview and printing"},
        {"0.17.0", "2026-10-15", "Lead times for reminders"},
        {"0.16.0", "2026-10-15", "Reminders list of MOT, tax, insurance and service dates"},
        {"0.15.0", "2026-10-15", "Insurance policies with claims details"},
        {"0.14.1", "2026-10-15", "Fix: Sync file import skipped deleted records"},
        {"0.14.0", "2026-10-15", "Safety copy of the data before each import"},
        {"0.12.2", "2026-10-15", "Fix: Sync file could not be opened on another device"},
        {"0.12.1", "2026-10-15", "Fix: Sync merge kept the older change"},
        {"0.12.0", "2026-10-15", "Sync between devices (file based)"},
        {"0.11.0", "2026-10-15", "Garages with contact details"},
        {"0.10.1", "2026-10-15", "Fix: Service costs added up wrongly"},
        {"0.10.0", "2026-10-15", "Service records"},
        {"0.9.2", "2026-10-15", "Fix: Fuel record date picker started in the wrong month"},
        {"0.9.1", "2026-10-15", "Fix: Fuel cost rounded to whole pounds"},
        {"0.9.0", "2026-10-15", "Fuel records"},
        {"0.8.0", "2026-10-15", "Light, dark and system themes"},
        {"0.7.0", "2026-10-15", "Distances in miles or kilometres; Currency choice"},
        {"0.6.0", "2026-10-14", "Vehicle photos with a main photo"},
        {"0.5.0", "2026-10-14", "Vehicle types list"},
        {"0.4.0", "2026-10-14", "MOT, road tax and service due dates"},
        {"0.3.0", "2026-10-14", "Edit and delete vehicles"},
        {"0.2.0", "2026-10-14", "Vehicle details screen"},
        {"0.1.0", "2026-10-14", "First version"},
    };
    return releases;
}

QString formatReleaseDate(const QString &date)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})")));
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QRegularExpressionMatch match = pattern.match(date);
    if (!match.hasMatch())
        return date;
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return date;
    return QStringLiteral("%1 %2 %3")
        .arg(day)
        .arg(QLatin1String(months[month - 1]), match.captured(1));
}

int compareVersions(const QString &version, const QString &running)
{
    const QList<qlonglong> mine = versionParts(version);
    const QList<qlonglong> theirs = versionParts(running);
    const qsizetype length = std::max(mine.size(), theirs.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qlonglong a = mine.value(i, 0);
        const qlonglong b = theirs.value(i, 0);
        if (a != b)
            return a > b ? 1 : -1;
    }
    return 0;
}

int compareVersions(const QString &version) { return compareVersions(version, appVersion()); }

qsizetype runningReleaseIndex(const QString &running)
{
    const QList<ReleaseEntry> &releases = releaseNotes();
    const auto it = std::find_if(releases.begin(), releases.end(),
                                 [&](const ReleaseEntry &e) { return e.version == running; });
    return it == releases.end() ? -1 : it - releases.begin();
}

qsizetype runningReleaseIndex() { return runningReleaseIndex(appVersion()); }

} // namespace peld
