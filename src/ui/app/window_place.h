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
// size, centred on the main screen. The place is saved a moment after each move or resize
// and at once when the window closes. Owned by the window.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeDefault();

    QWidget *window_;
    SettingsStore *settings_;
    QTimer saveSoon_;
};

} // namespace peld
