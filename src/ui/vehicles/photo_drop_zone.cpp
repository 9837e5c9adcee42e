#include "ui/vehicles/photo_drop_zone.h"

#include "ui/common/theme.h"
#include "ui/common/spacing.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace peld {

QStringList localFilePaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    return paths;
}

QStringList localFilePaths(const QStringList &paths)
{
    // "smb://host/x.jpg", "content://...": a scheme of two letters or more, so "C:/x.jpg" stays.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    QStringList local;
    for (const QString &path : paths)
        if (!path.isEmpty() && QDir::isAbsolutePath(path) && !scheme.match(path).hasMatch())
            local << path;
    return local;
}

PhotoDropZone::PhotoDropZone(QWidget *target, DropAction onDrop, std::function<bool()> accepting)
    : QWidget(target), target_(target), onDrop_(std::move(onDrop)), accepting_(std::move(accepting)),
      card_(new QLabel(tr("Drop files to add them: images become photos,\nother files become documents")))
{
    setObjectName(QStringLiteral("photoDropZone"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    card_->setObjectName(QStringLiteral("dropCard"));
    card_->setTextFormat(Qt::PlainText);
    card_->setAlignment(Qt::AlignCenter);
    setRole(card_, "card");
    card_->setContentsMargins(Spacing::padding::dropZone);
    auto *shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 110));
    card_->setGraphicsEffect(shadow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(card_, 0, Qt::AlignCenter);
    target_->setAcceptDrops(true);
    target_->installEventFilter(this);
    hide();
}

void PhotoDropZone::setDragging(bool dragging)
{
    dragging_ = dragging;
    if (dragging) {
        setGeometry(target_->rect());
        raise();
        show();
    } else {
        hide();
    }
}

bool PhotoDropZone::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != target_)
        return QWidget::eventFilter(watched, event);
    // Asked only for a drag or a drop: the target's other events include those sent
    // while it is being destroyed, when its state can no longer be read.
    const auto accepting = [this] { return !accepting_ || accepting_(); };
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (accepting() && !localFilePaths(drag->mimeData()->urls()).isEmpty()) {
            drag->acceptProposedAction();
            setDragging(true);
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (dragging_)
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        setDragging(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        setDragging(false);
        const QStringList paths = localFilePaths(drop->mimeData()->urls());
        if (paths.isEmpty() || !accepting()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (onDrop_)
            onDrop_(paths);
        return true;
    }
    case QEvent::Resize:
        if (dragging_)
            setGeometry(target_->rect());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PhotoDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 115)); // 45 % black
}

} // namespace peld
