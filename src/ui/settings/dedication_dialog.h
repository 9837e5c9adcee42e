#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace peld {

// The picture the dedication shows.
QString dedicationPicturePath();
// The dedication itself.
QString dedicationText();

// The hidden dedication: a dialog without a title showing the picture (left out when it
// cannot be loaded) and the dedication, closed by "OK" or Escape. Finishes when it closes.
QFuture<void> showEasterEgg(QWidget *parent, const QString &picturePath = dedicationPicturePath());

} // namespace peld
