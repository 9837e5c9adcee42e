#pragma once

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class QToolButton;

namespace peld {

class ElidedLabel;

// The title bar at the top of a screen: a back button (shown while the screen is not the
// first of its ScreenStack), the title and action buttons at the end. A title too long for
// the bar ends in "...".
class AppBar : public QWidget {
    Q_OBJECT

public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

    // Adds an icon button at the end; the caller connects its clicked signal.
    QToolButton *addActionButton(const QString &iconName, const QString &toolTip);

    QToolButton *backButton() const { return back_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ElidedLabel *title_;
    QToolButton *back_;
    QHBoxLayout *actions_;
};

// Lays `screen` out as `appBar` over its body, edge to edge: the body goes into the
// column given back (addWidget(body, 1) to fill the rest).
QVBoxLayout *underAppBar(QWidget *screen, QWidget *appBar);

} // namespace peld
