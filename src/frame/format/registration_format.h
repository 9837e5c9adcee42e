#pragma once

#include <QString>

#include <optional>

namespace peld {

// Registration plates. A stored empty (or blank) registration means the owner ticked
// "Unknown"; a vehicle not yet stored has no registration value at all.

// What the registration field shows while typing: only ASCII letters, digits and
// spaces, upper-cased, runs of spaces made one; leading and trailing spaces stay.
QString liveRegistration(const QString &text);
// liveRegistration, then trimmed.
QString cleanRegistration(const QString &text);
// Not blank, only letters, digits and spaces, and at least one letter or digit.
bool isValidRegistration(const QString &text);
// Not blank after trimming.
bool hasRegistration(const QString &text);
// The trimmed registration, or "No reg." when there is none.
QString regOrNoReg(const QString &text);
// Whether the edit form starts with "Unknown" ticked: a stored registration that is blank.
bool startsUnknown(const std::optional<QString> &stored);
// The field's message, or nothing when it is acceptable.
std::optional<QString> registrationProblem(const std::optional<QString> &text, bool unknown);
// What to store: "" when unknown, otherwise cleanRegistration of the field.
QString registrationToSave(const QString &text, bool unknown);

} // namespace peld
