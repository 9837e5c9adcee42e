#pragma once

#include <QString>

#include <initializer_list>

class QLabel;
class QWidget;

namespace peld {

// A label of plain text on one line.
QLabel *plainLabel(const QString &text);
// A wrapping label of plain text, with a theme role when given (see setRole).
QLabel *paragraph(const QString &text, const char *role = nullptr);
// The same, which the owner can select and copy with the mouse or the keyboard.
QLabel *selectableParagraph(const QString &text, const char *role = nullptr);

// A wrapping line under `control` that says what it cannot do or will do: the control's
// description for a screen reader, read with it, and left out of what is read of the
// panel around it (a paragraph, not a loose label), so that it is heard once.
QLabel *controlNote(const QString &text, QWidget *control, const char *role = nullptr);

// "Error: " and the sentence, as a screen shows a failure in place of its content.
QString errorLine(const QString &sentence);

// The parts one under the other, without margins, `spacing` apart.
QWidget *stackedColumn(std::initializer_list<QWidget *> parts, int spacing = 0);

} // namespace peld
