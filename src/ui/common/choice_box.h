#pragma once

#include <QComboBox>

namespace peld {

// A drop-down whose entries may be record text of any length. Closed, it shows its
// choice on one line ending in "..." where it is cut; open, its list stands under it
// (over it when there is no room below), as wide as the box (a narrow box's list a little
// wider for its entries), never wider than the window it is in or its screen (its entries
// end in "..." where they are cut), so a long name cannot stretch the list over the page. A layout may narrow it to a dozen characters, so a
// long entry does not widen its page.
// Callers give each entry its whole text as its tooltip (plainToolTip, record_text.h).
class ChoiceBox : public QComboBox {
    Q_OBJECT

public:
    explicit ChoiceBox(QWidget *parent = nullptr);

    // The choice as drawn at the present width.
    QString shownText() const;

    void showPopup() override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
    bool showsPlaceholder() const;
};

} // namespace peld
