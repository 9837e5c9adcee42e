#pragma once

#include <QWidget>

class QTimer;

namespace peld {

// A small spinning ring showing that work is under way; it turns only while shown.
class ProgressRing : public QWidget {
    Q_OBJECT

public:
    explicit ProgressRing(int diameter = 20, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int diameter_;
    int angle_ = 0;
    QTimer *timer_;
};

} // namespace peld
