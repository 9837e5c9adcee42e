#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <optional>

class QWidget;

namespace peld {

class SettingsStore;

// Keeps a window's size, place and maximised state in the settings across starts. restore()
// puts the window where it was; with nothing usable kept, or a kept place that lies on no
// screen any more (a monitor unplugged, a smaller desktop), the window takes its default
// size, centred on the main screen. Once the window manager has framed the window, the
// whole window, frame included, is brought inside its screen's available area (made
// smaller, and moved, where it does not fit). The place is saved a moment after each move
// or resize and at once when the window closes. Owned by the window.
//
//     auto *place = new WindowPlace(root, settings);
//     place->restore();
//     root->show();
class WindowPlace final : public QObject {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1000, 720};
    // How long after the last move or resize the place is written.
    static constexpr int saveDelayMs = 500;

    WindowPlace(QWidget *window, SettingsStore *settings);

    // Call before the window is first shown.
    void restore();
    // Writes the window's place now (only while it is shown).
    void save();

    // The outer rectangle of a window in bytes that QWidget::saveGeometry made; nothing
    // for bytes of any other kind.
    static std::optional<QRect> savedFrame(const QByteArray &geometry);
    // Whether enough of `frame` lies on one screen for the owner to reach it.
    static bool onAScreen(const QRect &frame);
    // Where a window of frame `frame` around the inner `inner` goes so that its frame lies
    // inside `available`: the inner rectangle made smaller where needed (never below
    // `minimum`), and moved in (centred in `available` when `centre`).
    static QRect fittedInner(const QRect &frame, const QRect &inner, const QRect &available, QSize minimum,
                             bool centre);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeDefault();
    // Brings the framed window inside its screen, once its frame is known, unless it has
    // been resized since it was placed.
    void fitOnceFramed();

    QWidget *window_;
    SettingsStore *settings_;
    QTimer saveSoon_;
    bool fitPending_ = false;
    QSize placedSize_; // as restore() left it: a window resized since is not fitted

    bool centre_ = false;
};

} // namespace peld
