#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace peld {

// Icons of the Material Design set, kept as SVG resources (":/icons/<name>.svg"),
// drawn in one colour. `name` is the icon's Material name, such as "lock" or
// "visibility_off". An unknown name gives an empty icon.
QIcon materialIcon(const QString &name, const QColor &colour, int size = 24);
QPixmap materialPixmap(const QString &name, const QColor &colour, int size, qreal devicePixelRatio = 1.0);

// The icon that stands for money in the currency with this code: its sign where the set
// has one (pound, euro, dollar, franc), notes and coins for the crowns.
QString currencyIconName(const QString &code);

} // namespace peld
