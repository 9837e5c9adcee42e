#pragma once

#include "costs/report_pdf.h"

#include <QPointer>
#include <QWidget>

namespace peld {

// The platform's print dialog, shown window-modal with open() (never exec(), so a lock
// can close the screen under it). On "Print" the pages are painted on the chosen
// printer, scaled to fit its paper; a PDF file is one of the printers the dialog offers.
class SystemPrintDialog final : public ReportPrintDialog {
public:
    explicit SystemPrintDialog(QWidget *parent) : parent_(parent) {}

    QCoro::Task<void> print(ReportPages pages) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace peld
