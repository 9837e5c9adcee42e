#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace peld {

// The amber strip across the top of the window while the sample mode is open, with the
// way out.
class SampleBanner : public QWidget {
    Q_OBJECT

public:
    explicit SampleBanner(std::function<void()> onExit, QWidget *parent = nullptr);

    QPushButton *exitButton() const { return exit_; }
    // What the strip says.
    static QString message();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> onExit_;
    QPushButton *exit_;
};

} // namespace peld
