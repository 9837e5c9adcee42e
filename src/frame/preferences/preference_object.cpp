/*
 * Keeps the store pointer without owning it and hands the parent to QObject.
 */
#include "frame/preferences/preference_object.h"

namespace peld {

PreferenceObject::PreferenceObject(SettingsStore *store, QObject *parent) : QObject(parent), store_(store) {}

} // namespace peld
