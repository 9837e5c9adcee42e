#pragma once

#include <QWidget>

namespace peld {

class AppBar;

// A plain screen with only its title bar: stands in for a screen that is not part of
// this build yet.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);

    AppBar *appBar() const { return appBar_; }

private:
    AppBar *appBar_;
};

} // namespace peld
