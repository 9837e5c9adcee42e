#pragma once

#include "costs/report_data.h"

#include <QScrollArea>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace peld {

class ReportTable;

// The report as the screen shows it: a card, centred in a vertical scroll area, with the
// title, the filter line, every section (a ruled grid for a grid section once the card
// is at least 900 wide inside, else a sideways-scrolling table), the notes and the
// "Generated" line.
//
// A new report changes only what differs: texts are set again, each section keeps its
// table and its table's model takes the new rows (a column switched on or off is one
// column inserted or removed), and only sections that come or go are made or dropped.
class ReportPreview final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int gridMinimumWidth = 900;

    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    void setReport(const ReportData &report);
    const ReportData &report() const { return report_; }
    // Whether grid sections show as the ruled grid at the current width.
    bool showsGrids() const { return wide_; }
    // The width inside the card at the current size.
    int cardInnerWidth() const;
    // The table of each section in order (hidden for a section without rows).
    std::vector<ReportTable *> tables() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Block;

    void showSection(Block &block, const ReportSection &section);
    void applyLooks();

    ReportData report_;
    bool wide_ = false;
    QWidget *card_;
    QLabel *title_;
    QLabel *subtitle_;
    QVBoxLayout *sections_;
    QVBoxLayout *notes_;
    QLabel *generated_;
    std::vector<Block> blocks_;
};

} // namespace peld
