#include "ui/vehicles/photo_image_cache.h"

#include "records/picture_file.h"

#include <QMetaObject>

#include <algorithm>

namespace peld {

PhotoImageCache::PhotoImageCache(QObject *parent, int maxCostKb) : QObject(parent)
{
    kept_.setMaxCost(maxCostKb);
    // Leave a core to the interface and the database worker.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
    pool_.setObjectName(QStringLiteral("photoDecoder"));
}

PhotoImageCache::~PhotoImageCache()
{
    // The jobs post back to this object: none may be left running.
    pool_.clear();
    pool_.waitForDone();
}

QString PhotoImageCache::keyOf(const QString &file, int width)
{
    return QString::number(width) + QLatin1Char('@') + file;
}

std::optional<QImage> PhotoImageCache::find(const QString &file, int width) const
{
    if (const QImage *image = kept_.object(keyOf(file, width)))
        return *image;
    return std::nullopt;
}

void PhotoImageCache::request(const QString &file, int width, QObject *receiver, Done done)
{
    const QString key = keyOf(file, width);
    if (const QImage *image = kept_.object(key)) {
        done(*image);
        return;
    }
    const auto found = pending_.find(key);
    if (found != pending_.end()) {
        found->waiters.append({receiver, std::move(done)});
        found->unwanted->store(false);
        return;
    }
    Pending pending;
    pending.waiters.append({receiver, std::move(done)});
    pending_.insert(key, std::move(pending));
    start(key, file, width);
}

void PhotoImageCache::start(const QString &key, const QString &file, int width)
{
    std::shared_ptr<std::atomic<bool>> unwanted = pending_.value(key).unwanted;
    pool_.start([this, key, file, width, unwanted] {
        std::optional<QImage> image;
        if (!unwanted->load())
            image = decode(file, width);
        QMetaObject::invokeMethod(
            this, [this, key, file, width, image] { finished(key, file, width, image); }, Qt::QueuedConnection);
    });
}

void PhotoImageCache::finished(const QString &key, const QString &file, int width, const std::optional<QImage> &image)
{
    const auto found = pending_.find(key);
    if (found == pending_.end())
        return;
    QList<Waiter> waiters = found->waiters;
    waiters.removeIf([](const Waiter &w) { return w.receiver.isNull(); });
    if (!image) {
        // Skipped because nobody waited; someone may have asked again meanwhile.
        if (waiters.isEmpty())
            pending_.erase(found);
        else
            start(key, file, width);
    } else {
        pending_.erase(found);
        // A failure is not kept: the file may still arrive (sync brings missing files).
        if (!image->isNull())
            kept_.insert(key, new QImage(*image), int(std::max<qsizetype>(1, image->sizeInBytes() / 1024)));
        for (const Waiter &w : waiters)
            if (w.receiver)
                w.done(*image);
    }
    if (pending_.isEmpty())
        Q_EMIT idle();
}

void PhotoImageCache::cancel(QObject *receiver)
{
    for (Pending &pending : pending_) {
        pending.waiters.removeIf([receiver](const Waiter &w) { return w.receiver == receiver || w.receiver.isNull(); });
        if (pending.waiters.isEmpty())
            pending.unwanted->store(true);
    }
}

void PhotoImageCache::clear() { kept_.clear(); }

QImage PhotoImageCache::decode(const QString &file, int width)
{
    QImage image = readUprightPicture(file, width);
    if (image.isNull())
        return {};
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

} // namespace peld
