#include "sync/export_run.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/whole_file.h"
#include "store/first_delivery.h"
#include "store/vehicle_repository.h"
#include "sync/calendar_export.h"
#include "sync/csv_export.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFutureWatcher>

namespace peld {

namespace {

// Asks for the place and writes the file there; gives the outcome line.
QCoro::Task<QString> save(ExportKind kind, QString proposedName, QString text, ExportContext context)
{
    const ExportFileKind file = exportFileKind(kind);
    const QByteArray bytes = co_await runInBackground(
        [text = std::move(text), bom = file.byteOrderMark] { return exportBytes(text, bom); });
    QFuture<std::optional<QString>> asked =
        context.chooseLocation(SaveRequest{proposedName, file.extension.toUpper(), file.extension});
    if (!asked.isFinished()) {
        QFutureWatcher<std::optional<QString>> watcher;
        watcher.setFuture(asked);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    }
    // A dialog that went away without an answer (closed under a lock) counts as cancelled;
    // a failure of the dialog itself is rethrown here.
    asked.waitForFinished();
    const std::optional<QString> path = asked.resultCount() > 0 ? asked.result() : std::nullopt;
    if (!path)
        co_return QObject::tr("Cancelled.");
    co_await runInBackground([path = *path, bytes] { writeExportFile(path, bytes); });
    co_return QObject::tr("Saved to %1").arg(*path);
}

template <typename R>
QCoro::Task<std::optional<std::vector<R>>> readOnce(ListWatch<R> *(VehicleRepository::*watch)(QObject *),
                                                    VehicleRepository *repository, QPointer<QObject> owner)
{
    // Awaited through a watcher and taken out of the future: co_await on a QFuture would
    // copy the whole list on this thread.
    QFuture<std::vector<R>> read = firstDelivery((repository->*watch)(owner.data()));
    if (!read.isFinished()) {
        QFutureWatcher<std::vector<R>> watcher;
        watcher.setFuture(read);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    }
    if (!owner)
        co_return std::nullopt;
    // Rethrows the query's failure.
    read.waitForFinished();
    co_return std::optional<std::vector<R>>(read.takeResult());
}

} // namespace

ExportFileKind exportFileKind(ExportKind kind)
{
    switch (kind) {
    case ExportKind::vehicles:
        return {QStringLiteral("vehicles"), QStringLiteral("csv"), true};
    case ExportKind::fuel:
        return {QStringLiteral("fuel"), QStringLiteral("csv"), true};
    case ExportKind::services:
        return {QStringLiteral("service"), QStringLiteral("csv"), true};
    case ExportKind::insurance:
        return {QStringLiteral("insurance"), QStringLiteral("csv"), true};
    case ExportKind::dueDates:
        break;
    }
    return {QStringLiteral("due-dates"), QStringLiteral("ics"), false};
}

QString proposedFileName(ExportKind kind, QDate today)
{
    const ExportFileKind file = exportFileKind(kind);
    return QStringLiteral("PELD-%1-%2.%3").arg(file.kind, today.toString(QStringLiteral("yyyyMMdd")), file.extension);
}

QByteArray exportBytes(const QString &text, bool byteOrderMark)
{
    QByteArray bytes = byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    return bytes;
}

void writeExportFile(const QString &path, const QByteArray &bytes)
{
    // A file the owner saves where they choose, to hand on.
    WholeFileWriter file(path, FileAccess::usual);
    if (!file.open())
        throw UserError(QObject::tr("The file could not be created (%1).").arg(file.failure()));
    if (!file.write(bytes))
        throw UserError(QObject::tr("The file could not be written (%1).").arg(file.failure()));
    if (!file.commit())
        throw UserError(QObject::tr("The file could not be saved (%1).").arg(file.failure()));
}

QCoro::Task<QString> runExport(ExportKind kind, ExportContext context, QPointer<QObject> owner)
{
    try {
        // Named for the day the export was asked for, whatever the reading takes.
        const QString name = proposedFileName(kind, context.clock.localToday());
        VehicleRepository *repository = &context.repository;
        std::optional<std::vector<Vehicle>> vehicles =
            co_await readOnce(&VehicleRepository::watchVehicles, repository, owner);
        if (!vehicles)
            co_return QString();

        // The texts are built off the interface thread: a long history takes longer than a
        // frame. The owner's choices are read here, as they are when the export starts.
        QString text;
        switch (kind) {
        case ExportKind::vehicles:
            text = co_await runInBackground([vehicles = std::move(*vehicles), choices = context.choices()] {
                return vehiclesCsv(vehicles, choices.currencyCode, choices.unit);
            });
            break;
        case ExportKind::fuel: {
            auto records = co_await readOnce(&VehicleRepository::watchAllFuelRecords, repository, owner);
            if (!records)
                co_return QString();
            text = co_await runInBackground(
                [vehicles = std::move(*vehicles), records = std::move(*records), choices = context.choices()] {
                    return fuelCsv(vehicles, records, choices.currencyCode, choices.unit);
                });
            break;
        }
        case ExportKind::services: {
            auto records = co_await readOnce(&VehicleRepository::watchAllServiceRecords, repository, owner);
            if (!records)
                co_return QString();
            text = co_await runInBackground(
                [vehicles = std::move(*vehicles), records = std::move(*records), choices = context.choices()] {
                    return servicesCsv(vehicles, records, choices.currencyCode, choices.unit);
                });
            break;
        }
        case ExportKind::insurance: {
            auto policies = co_await readOnce(&VehicleRepository::watchInsurancePolicies, repository, owner);
            if (!policies)
                co_return QString();
            text = co_await runInBackground([vehicles = std::move(*vehicles), policies = std::move(*policies),
                                             code = context.choices().currencyCode] {
                return insuranceCsv(vehicles, policies, code);
            });
            break;
        }
        case ExportKind::dueDates: {
            const CalendarExport calendar = co_await runInBackground(
                [vehicles = std::move(*vehicles), clock = &context.clock] { return buildIcs(vehicles, *clock); });
            if (calendar.eventCount == 0)
                co_return QObject::tr("No upcoming due dates to export.");
            QString message = co_await save(kind, name, calendar.text, context);
            if (!message.startsWith(QLatin1String("Cancelled")))
                message += QObject::tr(" (%1 events)").arg(calendar.eventCount);
            co_return message;
        }
        }
        co_return co_await save(kind, name, text, context);
    } catch (const std::exception &e) {
        co_return QObject::tr("Could not export: %1").arg(errorText(e));
    }
}

} // namespace peld
