#pragma once

#include <QAbstractButton>
#include <QColor>

namespace peld {

// One destination of the shell's navigation: an indicator pill holding the icon, with the
// label on one line below it (cut, never wrapped, when too long). For assistive
// technology the cell is one checkable button carrying the label and whether it is
// selected.
class NavigationCell : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        QSize indicator;
        int iconSize = 24;
        int gap = 4;
        int labelPixelSize = 12;
        QColor indicatorColour, icon, iconSelected, label, labelSelected;
    };

    NavigationCell(const QString &iconName, const QString &label, Look look, QWidget *parent = nullptr);

    QString label() const { return text(); }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    const Look &look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    QFont labelFont() const;

    QString iconName_;
    Look look_;
};

} // namespace peld
