#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace peld {

// Typed money text to whole pence: every one of `symbols` (longest first), every ","
// and every space are removed; what is left must be 1 to 9 ASCII digits, optionally
// followed by a point and one or two digits. "£1,234.5" gives 123450; a blank text,
// "12.", ".5" or "12.505" gives nothing.
std::optional<qint64> poundsToPence(const QString &text, const QStringList &symbols);
// The same with every known currency symbol.
std::optional<qint64> poundsToPence(const QString &text);

// True when `text` is blank after trimming or reads as an amount.
bool isValidPounds(const QString &text, const QStringList &symbols);
bool isValidPounds(const QString &text);

// Whole pounds, a point and two digits of pence: "612.50", "0.05", "-5.05".
QString penceToPoundsText(qint64 pence);

} // namespace peld
