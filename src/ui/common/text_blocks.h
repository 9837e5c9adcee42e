#pragma once

#include <QString>

#include <initializer_list>

class QLabel;
class QWidget;

namespace peld {

// A wrapping label of plain text, with a theme role when given (see setRole).
QLabel *paragraph(const QString &text, const char *role = nullptr);
// The same, which the owner can select and copy with the mouse or the keyboard.
QLabel *selectableParagraph(const QString &text, const char *role = nullptr);

// The parts one under the other, without margins, `spacing` apart.
QWidget *stackedColumn(std::initializer_list<QWidget *> parts, int spacing = 0);

} // namespace peld
