#pragma once

#include "core/errors.h"
#include "reports/report_pdf.h"

namespace peld::test {

// Stands in for the print dialog: records what it was asked to print, and fails with
// `failure` when that is set; otherwise answers `outcome` (a cancelled print unless set).
class RecordingPrintDialog final : public ReportPrintDialog {
public:
    QCoro::Task<PrintOutcome> print(ReportPages pages) override
    {
        printed.append(pages);
        if (!failure.isEmpty())
            throw UserError(failure);
        co_return outcome;
    }
    QList<ReportPages> printed;
    QString failure;
    PrintOutcome outcome;
};

} // namespace peld::test
