#include "platform/print_service.h"

#include "core/background.h"
#include "core/errors.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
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

// Less room than this left where the document was written: it ran out of room.
constexpr qint64 fullBelowBytes = 1024 * 1024;

// Whether the print service answers at all: a scheduler that is not running refuses the
// connection, whatever the queue.
bool serviceAnswers()
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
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
    if (id <= 0 && !serviceAnswers())
        throw UserError(QStringLiteral("The print service of this computer is not running, so nothing was sent to "
                                       "\"%1\". Start the print service (CUPS) and try again.")
                            .arg(QString::fromUtf8(queue)));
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

std::optional<QString> PrintService::unfinishedDocument(const QString &file)
{
    QFile document(file);
    if (!document.open(QIODevice::ReadOnly))
        return QStringLiteral("the document for the printer could not be read (%1)").arg(document.errorString());
    // A PDF ends with its end-of-file mark, after at most a line break.
    constexpr qint64 tail = 64;
    document.seek(std::max<qint64>(0, document.size() - tail));
    if (document.read(tail).trimmed().endsWith("%%EOF"))
        return std::nullopt;
    if (std::optional<QString> full = fullDiskUnder(file))
        return full;
    return QStringLiteral("the document for the printer could not be written whole in %1")
        .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

std::optional<QString> PrintService::fullDiskUnder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < fullBelowBytes)
        return QStringLiteral("the disk that holds %1 is full").arg(QDir::toNativeSeparators(folder));
    return std::nullopt;
}

QFuture<PrintReceipt> CupsPrintService::submit(PrintJob job)
{
    return runInBackground([job = std::move(job)] { return submitNow(job); });
}

} // namespace peld
