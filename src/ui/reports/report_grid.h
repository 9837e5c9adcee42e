#pragma once

#include "costs/report_data.h"

#include <QWidget>

class QGridLayout;

namespace peld {

// A wide report section as a ruled grid across the full width: columns in proportion to
// the section's weights, rules above, below and between rows (none between columns), a
// shaded header row, and cell texts that can be selected and copied.
class ReportGrid final : public QWidget {
    Q_OBJECT

public:
    explicit ReportGrid(const ReportSection &section, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGridLayout *grid_;
    int rows_;
};

} // namespace peld
