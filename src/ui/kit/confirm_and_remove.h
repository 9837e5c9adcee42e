#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>

class QWidget;

namespace peld {

// Asks `question` over `from` (confirmDialog: "Cancel" / "Delete"); only on "Delete" runs
// `remove`. A failure shows "Could not delete: " and the sentence; nothing escapes. True
// when it was deleted and `from` is still there; nothing of `from` is touched once it is
// gone.
//
//     confirmAndRemove(this, tr("Delete %1?").arg(g.name), [repo, id = g.id] { return repo->deleteGarage(id); });
QCoro::Task<bool> confirmAndRemove(QWidget *from, QString question, std::function<QFuture<void>()> remove);

} // namespace peld
