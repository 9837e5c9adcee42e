#pragma once

#include "frame/about/tap_counter.h"
#include "ui/common/list_row.h"

namespace peld {

class Clock;

// The settings row naming the application and its version. Five quick taps open the
// hidden dedication; the row shows nothing while taps are counted.
class VersionTile : public ListRow {
    Q_OBJECT

public:
    explicit VersionTile(const Clock &clock, QWidget *parent = nullptr);


private:
    const Clock &clock_;
    TapCounter counter_{5, std::chrono::seconds(2)};
};

} // namespace peld
