#include "platform/print_service.h"

#include "core/background.h"
#include "core/errors.h"

#include <cups/cups.h>

#include <QFile>

#include <memory>

namespace peld {

namespace {

// Why the last request of this thread failed, in the print service's words.
QString lastFailure()
{
    const QString reason = QString::fromUtf8(cupsLastErrorString()).trimmed();
    if (!reason.isEmpty())
        return reason;
    return QStringLiteral("The print service refused the job (%1).").arg(QString::fromUtf8(ippErrorString(cupsLastError())));
}

struct OptionList {
    int count = 0;
    cups_option_t *options = nullptr;
    ~OptionList() { cupsFreeOptions(count, options); }
};

struct Destination {
    cups_dest_t *dest = nullptr;
    ~Destination() { cupsFreeDests(dest ? 1 : 0, dest); }
};

PrintReceipt submitNow(const PrintJob &job)
{
    // A printer's instance ("queue/instance") only chooses its saved options: the job goes
    // to the queue.
    const QByteArray queue = job.printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    OptionList options;
    for (const auto &[name, value] : job.options)
        options.count = cupsAddOption(name.constData(), value.constData(), options.count, &options.options);
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(job.file).constData(),
                                  job.title.toUtf8().constData(), options.count, options.options);
    const QString failure = id > 0 ? QString() : lastFailure();
    Destination printer{cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr)};
    if (id <= 0) {
        // For a queue it does not know, libcups says only "No such file or directory".
        if (!printer.dest && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            throw UserError(QStringLiteral("The printer \"%1\" is no longer there.").arg(QString::fromUtf8(queue)));
        throw UserError(failure);
    }
    PrintReceipt receipt{id, false};
    if (printer.dest) {
        const char *state = cupsGetOption("printer-state", printer.dest->num_options, printer.dest->options);
        receipt.waits = state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
    }
    return receipt;
}

} // namespace

QFuture<PrintReceipt> CupsPrintService::submit(PrintJob job)
{
    return runInBackground([job = std::move(job)] { return submitNow(job); });
}

} // namespace peld
