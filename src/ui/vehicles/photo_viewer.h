#pragma once

#include "store/vehicle_photo.h"
#include "store/vehicle_repository.h"
#include "ui/accessibility/accessible_control.h"
#include "ui/services/shell_services.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace peld {

class PhotoImage;

// How a photo is said: its place among the vehicle's photos, the day it was added and
// whether it is the main one ("Photo 2 of 5, added 3 Dec 2026, main photo").
QString spokenPhotoName(int position, int count, const VehiclePhoto &photo, bool isMain);

// A vehicle's photos one at a time on black, over the whole window: "i of n" in the
// bar, a star that makes the shown photo the main one (filled while it is), and delete.
// It follows its own live list of the photos: a deleted last photo leaves it on the new
// last one, and once no photo is left it closes. Left and Right (or the arrows at the
// sides, or a sideways drag) page; Ctrl and the wheel, a pinch, a double click or + and
// - zoom, and a drag moves the zoomed photo.
class PhotoViewerScreen final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    // To screen readers the viewer is the photo it shows ("Photo 2 of 3"); its arrows and
    // buttons are its children.
    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    bool acceptsAccessiblePress() const override { return false; }

    enum class State { loading, empty, failed, photo };

    PhotoViewerScreen(const ShellServices &services, QString vehicleId, int index, QWidget *parent = nullptr);

    State state() const { return state_; }
    // The position shown, from 0 (the last one when the one paged to is gone).
    int shownIndex() const;
    int count() const { return int(photos_.size()); }
    std::optional<VehiclePhoto> shownPhoto() const;
    QString title() const;
    QToolButton *starButton() const { return star_; }
    QToolButton *deleteButton() const { return delete_; }
    PhotoImage *image() const { return image_; }

    void showIndex(int index);
    void next() { showIndex(shownIndex() + 1); }
    void previous() { showIndex(shownIndex() - 1); }
    void setAsMain();
    void deleteShown();
    void zoomBy(qreal factor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void closeWhenEmpty();
    // The keyboard on the viewer showing the photo `photoId`, which is heard.
    void landOn(const QString &photoId);
    void placeArrows();

    ShellServices services_;
    QString vehicleId_;
    int index_;
    State state_ = State::loading;
    ListWatch<VehiclePhoto> *stream_ = nullptr;
    std::vector<VehiclePhoto> photos_;

    QWidget *bar_;
    QLabel *title_;
    QToolButton *star_;
    QToolButton *delete_;
    QWidget *body_;
    QToolButton *previous_;
    QToolButton *next_;
    PhotoImage *image_ = nullptr;
    QPoint pressAt_;
    QPointF pressOffset_;
    bool pressed_ = false;
};

} // namespace peld
