#pragma once

#include "core/errors.h"
#include "platform/print_service.h"

#include <QFile>
#include <QFuture>
#include <QList>
#include <QPromise>

namespace peld::test {

// Stands in for the system's print service: keeps each job with the bytes of its file
// (read at once, as the print service reads it), and refuses with `refusal` when that is
// set; otherwise answers `receipt`.
class FakePrintService final : public PrintService {
public:
    QFuture<PrintReceipt> submit(PrintJob job) override
    {
        QFile file(job.file);
        documents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        jobs.append(job);
        QPromise<PrintReceipt> promise;
        promise.start();
        if (refusal.isEmpty())
            promise.addResult(receipt);
        else
            promise.setException(std::make_exception_ptr(UserError(refusal)));
        promise.finish();
        return promise.future();
    }

    QList<PrintJob> jobs;
    QList<QByteArray> documents;
    QString refusal;
    PrintReceipt receipt{1, false};
};

} // namespace peld::test
