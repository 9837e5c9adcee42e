#pragma once

#include <QString>

namespace peld::test {

// The schema of the SQLite file at `path` as one comparable text: every table by name,
// each with its column definitions and table constraints as stored, sorted, one per line.
// Columns added later by ALTER TABLE stand at the end of the stored text; sorting makes a
// file upgraded in place compare equal to one created at once with the same columns.
QString schemaText(const QString &path);

} // namespace peld::test
