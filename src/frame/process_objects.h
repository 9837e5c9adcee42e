#pragma once

namespace peld {

class AppPreferences;

// The one registry of objects there is exactly one of in the process and that the sample
// mode leaves as they are: the owner's preferences. Start-up takes them from here once and
// hands them on through the services structs; screens and services use what they are
// given. Only the text formats that no caller hands anything to (formatMoney,
// formatDistanceChosen, dueColourFor) read them here.
class ProcessObjects {
public:
    // Made on first use, with no store until start-up gives it one.
    static AppPreferences &preferences();
};

} // namespace peld
