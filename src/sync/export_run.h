#pragma once

#include "frame/preferences/distance_setting.h"
#include "platform/save_location_picker.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace peld {

class Clock;
class VehicleRepository;

// The five files the owner can export.
enum class ExportKind { vehicles, fuel, services, insurance, dueDates };

// How one kind of export is saved.
struct ExportFileKind {
    QString kind;       // in the proposed name: "vehicles", "due-dates"
    QString extension;  // "csv", "ics"
    bool byteOrderMark; // the spreadsheet files begin with one, the calendar does not
};
ExportFileKind exportFileKind(ExportKind kind);

// "PELD-vehicles-20261214.csv": the kind and the owner's local date.
QString proposedFileName(ExportKind kind, QDate today);

// The text in UTF-8, after the byte order mark EF BB BF when asked.
QByteArray exportBytes(const QString &text, bool byteOrderMark);

// Creates or replaces the file at `path` with `bytes` as a whole: a failed write leaves
// what was there. Fails with a UserError naming the problem.
void writeExportFile(const QString &path, const QByteArray &bytes);

// The owner's choices the spreadsheets are written in, as they are when asked.
struct ExportChoices {
    QString currencyCode;
    DistanceUnit unit = DistanceUnit::miles;
};

// What an export reaches: the records, the clock, the owner's choices and the save
// dialog. Copied into each run.
struct ExportContext {
    VehicleRepository &repository;
    const Clock &clock;
    std::function<ExportChoices()> choices;
    std::function<QFuture<std::optional<QString>>(const SaveRequest &)> chooseLocation;
};

// Runs one export: proposes the file name for today, reads the records once (live
// watches owned by `owner`), builds the text, asks where to save it and writes it. Gives
// the line the owner is shown: "Saved to <path>", "Cancelled.", "No upcoming due dates
// to export.", "Could not export: <reason>", the calendar's with " (<n> events)". Once
// `owner` is gone the run stops without touching the repository again and gives an
// empty text.
QCoro::Task<QString> runExport(ExportKind kind, ExportContext context, QPointer<QObject> owner);

} // namespace peld
