#pragma once

#include <QToolButton>

namespace peld {

// The round "add" button floating over the bottom right corner of a list screen. It
// keeps its place as its parent resizes and follows the theme.
class FloatingAddButton final : public QToolButton {
    Q_OBJECT

public:
    FloatingAddButton(const QString &toolTip, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();
    void restyle();
};

} // namespace peld
