#pragma once

#include "store/app_database.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QEvent>

namespace peld::test {

// Delivers what the event loop already holds: posted events, queued calls and deferred
// deletes, including those that handling them posts in turn.
inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Lets every write already issued on `db` reach its watches and every re-run they cause
// deliver its result.
inline void settle(AppDatabase &db)
{
    await(db.rawSelect(QStringLiteral("SELECT 1")));
    for (int i = 0; i < 5; ++i) {
        settle();
        await(db.rawSelect(QStringLiteral("SELECT 1")));
    }
    settle();
}

} // namespace peld::test
