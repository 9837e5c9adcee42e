#pragma once

#include "frame/format/typed_capitals.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace peld {

// Letters become capitals as the owner types them, as `kind` says: the first of each
// word or of each sentence, judged by the text in front of the cursor. Text put in by the
// program stays as it is, and so does a letter typed elsewhere in it. With
// Capitals::all every letter of a one-line field shows as a capital, pasted ones too.
//
//     capitaliseAsTyped(model_, Capitals::words);   // "golf gti" shows "Golf Gti"
void capitaliseAsTyped(QLineEdit *edit, Capitals kind);
void capitaliseAsTyped(QPlainTextEdit *edit, Capitals kind);

// The rule `capitaliseAsTyped` gave a field; nothing when its letters stay as typed.
std::optional<Capitals> capitalsAsTyped(const QWidget *edit);

} // namespace peld
