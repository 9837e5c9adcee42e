#pragma once

#include <QWidget>

namespace peld {

struct ThirdPartyNotices;

// The parts of others' that PELD carries, each with its copyright holders and the text
// of its licence, after a word on what it uses from the system's own packages.
class ThirdPartyNoticesScreen : public QWidget {
    Q_OBJECT

public:
    explicit ThirdPartyNoticesScreen(QWidget *parent = nullptr);
    explicit ThirdPartyNoticesScreen(const ThirdPartyNotices &notices, QWidget *parent = nullptr);
};

} // namespace peld
