#pragma once

#include <QAbstractButton>

class QLabel;

namespace peld {

// A row of a settings list: an icon, the title with an optional line of text under it,
// and an optional mark at the end. The whole row is one button (clicked); a row that
// only informs is made with setTappable(false).
class ListRow : public QAbstractButton {
    Q_OBJECT

public:
    enum class Mark { none, chevron, openInNew, download };

    ListRow(const QString &iconName, const QString &title, const QString &subtitle = {}, Mark mark = Mark::none,
            QWidget *parent = nullptr);

    QString title() const;
    void setSubtitle(const QString &subtitle);
    QString subtitle() const;
    Mark mark() const { return mark_; }

    // Title and icon in the theme's error colour.
    void setDanger(bool danger);
    // The subtitle can be marked and copied (and the row no longer reacts to presses).
    void setSubtitleSelectable(bool selectable);
    // Whether pressing the row does anything; an informing row still reads normally.
    void setTappable(bool tappable);
    bool isTappable() const { return tappable_; }

    QLabel *titleLabel() const { return title_; }
    QLabel *subtitleLabel() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshLook();

    QString iconName_;
    Mark mark_;
    bool danger_ = false;
    bool tappable_ = true;
    QLabel *icon_;
    QLabel *title_;
    QLabel *subtitle_;
    QLabel *end_;
};

// A thin line between rows.
QWidget *makeDivider();

} // namespace peld
