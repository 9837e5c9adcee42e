#include "ui/kit/confirm_and_remove.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/notice_host.h"

#include <QCoroFuture>
#include <QObject>

namespace peld {

QCoro::Task<bool> confirmAndRemove(QWidget *from, QString question, std::function<QFuture<void>()> remove)
{
    const LifeGuard alive = guardedBy(from);
    try {
        const bool yes = co_await confirmDialog(from, question);
        if (!yes || !alive)
            co_return false;
        co_await remove();
    } catch (const std::exception &e) {
        if (alive)
            showNotice(from, QObject::tr("Could not delete: %1").arg(errorText(e)), NoticeKind::failure);
        co_return false;
    }
    co_return bool(alive);
}

} // namespace peld
