#pragma once

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace peld {

// The frame of a section of the vehicle page: the heading with its button at the end,
// the section's body, then a divider. Gives the column the body goes into.
QVBoxLayout *sectionFrame(QWidget *section, const QString &heading, QPushButton *action);

// The button at the end of a section heading: a text button with `iconName`.
QPushButton *sectionButton(const QString &text, const QString &iconName);

} // namespace peld
