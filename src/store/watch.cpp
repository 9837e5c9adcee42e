/*
 * Ties a live query to the database: it registers on construction and unregisters on destruction,
 * and it turns each invalidation into one queued re-run tagged with a new generation.
 */
#include "store/watch.h"

#include "store/app_database.h"

namespace peld {

WatchBase::WatchBase(AppDatabase *database, QSet<QString> tables, QObject *owner)
    : QObject(owner), database_(database), tables_(std::move(tables)), id_(database->registerWatch(this))
{
}

WatchBase::~WatchBase()
{
    if (database_)
        database_->unregisterWatch(id_);
}

void WatchBase::invalidate()
{
    // scheduled_ turns a burst of invalidations within one event-loop turn into a single queued
    // rerun.
    if (scheduled_ || !database_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &WatchBase::rerun, Qt::QueuedConnection);
}

void WatchBase::rerun()
{
    scheduled_ = false;
    if (!database_)
        return;
    // Raising the generation makes isCurrent false for every earlier run, so their results and
    // failures are dropped.
    start(++generation_);
}

void WatchBase::fail(quint64 generation, const QString &message)
{
    if (isCurrent(generation))
        Q_EMIT failed(message);
}

} // namespace peld
