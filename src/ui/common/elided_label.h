#pragma once

#include <QLabel>

namespace peld {

// A one-line label of plain text that shows as much of its text as fits and ends in "..."
// where it is cut. It asks for no more than a few characters' width, so a long title or
// name cannot widen its window. The whole text stays its accessible name, and while it
// is cut its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    // The text as drawn at the present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect textRect() const;
    void refreshToolTip();

    bool ownToolTip_ = false;
    bool ownDescription_ = false;
};

} // namespace peld
