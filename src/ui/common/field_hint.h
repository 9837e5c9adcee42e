#pragma once

class QLabel;
class QString;

namespace peld {

// The secondary line under a field that helps fill it in ("Needed for efficiency
// figures"). Its field says it (the field's accessible description holds the same text),
// so screen readers are not shown the line as a text of its own: a dialog opening would
// read every hint in a row, away from the field each is about.
QLabel *fieldHint(const QString &text);

} // namespace peld
