#pragma once

#include "costs/report_data.h"

#include <QScrollArea>

class QVBoxLayout;

namespace peld {

// The report as the screen shows it: a card, centred in a vertical scroll area, with the
// title, the filter line, every section (a ruled grid for a grid section once the card
// is at least 900 wide inside, else a sideways-scrolling table), the notes and the
// "Generated" line.
class ReportPreview final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int gridMinimumWidth = 900;

    explicit ReportPreview(QWidget *parent = nullptr);

    void setReport(const ReportData &report);
    const ReportData &report() const { return report_; }
    // Whether grid sections show as the ruled grid at the current width.
    bool showsGrids() const { return wide_; }
    // The width inside the card at the current size.
    int cardInnerWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *sectionTable(const ReportSection &section, bool markOverdue);

    ReportData report_;
    bool wide_ = false;
    QWidget *card_ = nullptr;
};

} // namespace peld
