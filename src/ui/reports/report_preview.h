#pragma once

#include "reports/report_data.h"
#include "ui/reports/report_table.h"

#include <QScrollArea>
#include <QTimer>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace peld {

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

    // What laying a report's tables out needs from the preview: its width and the
    // tables' style, taken on the interface thread.
    struct LayoutRequest {
        int viewportWidth = 0;  // without the vertical scroll bar
        int viewportHeight = 0;
        int scrollBarWidth = 0;
        ReportTable::Style style;
    };
    // The tables of one report laid out ahead, one per section (none for a section
    // without rows), at the card width the report will have.
    struct Prepared {
        bool wide = false;
        int width = 0;
        std::vector<std::optional<ReportTable::Layout>> tables;
    };

    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    LayoutRequest layoutRequest() const;
    // Lays the report's tables out for `request`, on any thread: at the width the card
    // will have once the page's scroll bar shows (a long report) or does not (a short one).
    static Prepared prepare(const ReportData &report, const LayoutRequest &request);

    // Shows the report; with `prepared` (made for it), its tables take the layouts made
    // ahead instead of working them out here.
    void setReport(const ReportData &report, const Prepared *prepared = nullptr);
    const ReportData &report() const { return report_; }
    // Whether grid sections show as the ruled grid at the current width.
    bool showsGrids() const { return wide_; }
    // The width inside the card at the current size.
    int cardInnerWidth() const;
    // The table of each section in order (hidden for a section without rows).
    std::vector<ReportTable *> tables() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Block;

    static int innerWidth(int viewportWidth, const ReportData &report);
    void followWidth();
    void showSection(Block &block, const ReportSection &section, const ReportTable::Layout *prepared, int width);
    void applyLooks();

    ReportData report_;
    bool wide_ = false;
    QWidget *content_;
    QWidget *card_;
    QLabel *title_;
    QLabel *subtitle_;
    QVBoxLayout *sections_;
    QVBoxLayout *notes_;
    QLabel *generated_;
    ReportTable *styleProbe_; // never shown: the tables' style, for layouts made ahead
    std::vector<Block> blocks_;
    QTimer paintNew_; // the first paint of a new report, on the next turn of the event loop
};

} // namespace peld
