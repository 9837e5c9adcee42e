#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace peld {

// One document for a printer: a PDF file and what the print dialog chose for it.
struct PrintJob {
    QString printer; // the queue's name, as the print dialog gives it
    QString title;   // the job's name in the queue
    QString file;    // the PDF file, read before the job is taken
    QList<std::pair<QByteArray, QByteArray>> options; // the print service's names and values
};

// What became of a job the print service took.
struct PrintReceipt {
    int jobId = 0;
    // The printer is paused: the job waits in its queue until the printer is resumed.
    bool waits = false;
};

// The system's print service, as PELD hands it documents.
class PrintService {
public:
    virtual ~PrintService() = default;

    // Hands the job to its printer's queue, off the calling thread. Completes once the
    // print service has taken it; fails with a UserError giving the print service's
    // reason when it refuses it (a queue that does not take jobs, or that is gone), when
    // the print service is not running, or when the document is not whole.
    virtual QFuture<PrintReceipt> submit(PrintJob job) = 0;

    // Why the document at `file` is not a whole PDF, in the owner's words ("the disk that
    // holds /tmp is full"); nothing when it is. A printer's engine that runs out of room
    // says nothing and leaves the file short, or empty.
    static std::optional<QString> unfinishedDocument(const QString &file);

    // "the disk that holds /tmp is full" when the disk of `file` has next to no room left;
    // nothing when it has room.
    static std::optional<QString> fullDiskUnder(const QString &file);
};

// The print service of the system, through libcups (CUPS).
class CupsPrintService final : public PrintService {
public:
    QFuture<PrintReceipt> submit(PrintJob job) override;
};

} // namespace peld
