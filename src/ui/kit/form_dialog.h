#pragma once

#include <QDate>

class QDialog;
class QPushButton;
class QWidget;

namespace peld {

class Clock;
class DateField;

// The "Date" field of a record that always has one: picking a day sets `*day`; clearing
// the field leaves it as it was. `day` lives as long as the field (a member of its dialog).
DateField *recordDateField(QDate *day, const Clock &clock);

// The frame of a dialog that asks for one record: `title` at the top, `content`
// (`contentWidth` wide) scrolling when the window is too low, then "Cancel" (rejects)
// and the filled `save` button, which Enter in a field presses, and Ctrl+S or
// Ctrl+Enter anywhere in the dialog. The caller connects
// `save` to its own check.
void layOutFormDialog(QDialog *dialog, QWidget *title, QWidget *content, int contentWidth, QPushButton *save);

// Sizes such a dialog when it first shows: as tall as its fields need, at most
// `preferredHeight` or the window under it when that is lower; then it scrolls.
void sizeFormDialog(QDialog *dialog, int contentWidth, int preferredHeight);

} // namespace peld
