#pragma once

#include "core/errors.h"
#include "costs/report_pdf.h"

namespace peld::test {

// Stands in for the print dialog: records what it was asked to print, and fails with
// `failure` when that is set.
class RecordingPrintDialog final : public ReportPrintDialog {
public:
    QCoro::Task<void> print(ReportPages pages) override
    {
        printed.append(pages);
        if (!failure.isEmpty())
            throw UserError(failure);
        co_return;
    }
    QList<ReportPages> printed;
    QString failure;
};

} // namespace peld::test
