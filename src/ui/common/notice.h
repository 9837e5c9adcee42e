#pragma once

#include <QLabel>

class QTimer;

namespace peld {

// The short notice at the bottom of a window. It stays four seconds; a new notice
// replaces the one shown.
class Notice : public QLabel {
    Q_OBJECT

public:
    static constexpr int durationMs = 4000;

    // Shows `text` (plain text) at the bottom of the window holding `anyWidget`.
    static Notice *post(QWidget *anyWidget, const QString &text);
    // The notice of that window, if one was ever shown there.
    static Notice *of(QWidget *anyWidget);
    // Notices of `widget`'s window sit above it while it is shown (a footer, a row of
    // buttons at the bottom), so they never cover what the owner may want to press.
    static void keepClearOf(QWidget *widget);

    QTimer *timer() const { return timer_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Notice(QWidget *window);
    void place();

    QTimer *timer_;
};

// Shorthand for Notice::post.
inline void showNotice(QWidget *anyWidget, const QString &text) { Notice::post(anyWidget, text); }

} // namespace peld
