#pragma once

#include <QLabel>

namespace peld {

// `text` then `kept` (PELD's own words after record text) as it fits in `width`: all of
// it when it fits, otherwise `text` ends in "..." and `kept` stays whole, unless too little
// room would be left for `text`, when the whole line is cut at its end. A `text` wrapped in
// an isolate is cut inside it and stays isolated.
QString elidedKeepingEnd(const QFontMetrics &metrics, const QString &text, const QString &kept, int width);

// A one-line label of plain text that shows as much of its text as fits and ends in "..."
// where it is cut. It asks for no more than a few characters' width, so a long title or
// name cannot widen its window. The whole text stays its accessible name, and while it
// is cut its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    // Shows `text` then `kept`; when cut, `text` gives way and `kept` stays whole.
    void setText(const QString &text, const QString &kept);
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

    QString kept_;
    bool ownToolTip_ = false;
    bool ownDescription_ = false;
};

} // namespace peld
