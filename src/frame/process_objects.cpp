/*
 * Returns the single process-wide preferences object, made on the first call.
 */
#include "frame/process_objects.h"

#include "frame/preferences/app_preferences.h"

namespace peld {

AppPreferences &ProcessObjects::preferences()
{
    static AppPreferences process;
    return process;
}

} // namespace peld
