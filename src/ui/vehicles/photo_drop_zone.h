#pragma once

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

namespace peld {

// Only the paths of local files: a dragged web link or a file of another device's
// share without a local path is left out, as is a picked name that is not a local path.
QStringList localFilePaths(const QList<QUrl> &urls);
QStringList localFilePaths(const QStringList &paths);

// Lets the owner drop files from the desktop on `target`: while a drag of files is over
// it, a translucent black cover with a card saying what will happen lies over the whole
// of it (the cover ignores the pointer); a drop hands the local paths, in the dropped
// order, to the drop action. Items that are not local files are ignored.
class PhotoDropZone final : public QWidget {
    Q_OBJECT

public:
    using DropAction = std::function<void(const QStringList &paths)>;
    // Drops are taken only while `accepting` holds (always when empty).
    PhotoDropZone(QWidget *target, DropAction onDrop, std::function<bool()> accepting = {});

    QLabel *card() const { return card_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDragging(bool dragging);

    QWidget *target_;
    DropAction onDrop_;
    std::function<bool()> accepting_;
    bool dragging_ = false;
    QLabel *card_;
};

} // namespace peld
