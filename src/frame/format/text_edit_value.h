#pragma once

#include <QString>

namespace peld {

// The content of a text field as an input filter sees it: the text and the selection
// (start == end is a cursor).
struct TextEditValue {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;

    static TextEditValue cursorAt(QString text, int position) { return {std::move(text), position, position}; }

    friend bool operator==(const TextEditValue &, const TextEditValue &) = default;
};

} // namespace peld
