#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace peld {

// Pictures decoded from files at a given width, kept by file and width: a small cache
// in front of a background decoder, so that showing a photo never decodes on the
// interface thread and a screen drawn again shows its photos at once. Stored files keep
// their names for good, so a kept picture never goes stale. Lives on the interface
// thread; start-up makes one for every screen.
class PhotoImageCache final : public QObject {
    Q_OBJECT

public:
    // About 64 MB of pixels.
    static constexpr int defaultCostKb = 64 * 1024;

    explicit PhotoImageCache(QObject *parent = nullptr, int maxCostKb = defaultCostKb);
    ~PhotoImageCache() override;

    // A null picture means the file is missing or not a picture.
    using Done = std::function<void(const QImage &)>;

    // The picture when it is kept, else nothing (failures are not kept).
    std::optional<QImage> find(const QString &file, int width) const;
    // Gives the picture in `file` decoded at most `width` pixels wide (height in
    // proportion, never decoded whole first) to `done`, on the interface thread, while
    // `receiver` exists: at once when it is kept, else once the decoder is through. A
    // decode nobody waits for any more is dropped before it starts.
    void request(const QString &file, int width, QObject *receiver, Done done);
    // Forgets the waits of `receiver`.
    void cancel(QObject *receiver);

    // Forgets every kept picture.
    void clear();

    // The decode itself (any thread): the picture at most `width` wide, null on failure.
    static QImage decode(const QString &file, int width);

Q_SIGNALS:
    // Every decode asked for so far is through.
    void idle();

private:
    struct Waiter {
        QPointer<QObject> receiver;
        Done done;
    };
    struct Pending {
        QList<Waiter> waiters;
        // Set while nobody waits; the job then skips the decode.
        std::shared_ptr<std::atomic<bool>> unwanted = std::make_shared<std::atomic<bool>>(false);
    };
    static QString keyOf(const QString &file, int width);
    void start(const QString &key, const QString &file, int width);
    void finished(const QString &key, const QString &file, int width, const std::optional<QImage> &image);

    QCache<QString, QImage> kept_;
    QHash<QString, Pending> pending_;
    QThreadPool pool_;
};

} // namespace peld
