#pragma once

#include <QString>

namespace peld {

struct Vehicle;

// How screens name a vehicle beside their own words. Make, model and registration are
// record text: each is isolated (record_text.h), so a name from another device cannot
// turn the words around it, and each is kept to one line.

// The make, a space and the model: "Ford Focus".
QString vehicleTitle(const Vehicle &vehicle);
// The title, then the registration in brackets: "Ford Focus (AB12 CDE)", "... (No reg.)".
QString vehicleChoiceText(const Vehicle &vehicle);

} // namespace peld
