#pragma once

#include <QStringList>

class QWidget;

namespace peld {

// What the owner can change in a form, as text: every field, drop-down, tick and date
// field inside `form`, in the order they were made. Two snapshots of the same form
// compare equal exactly when nothing in it was changed between them.
QStringList formSnapshot(const QWidget *form);

} // namespace peld
