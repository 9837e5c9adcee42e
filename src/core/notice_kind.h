#pragma once

namespace peld {

// What a short notice at the bottom of a window reports, which decides how it stands
// beside the other notices of that window.
enum class NoticeKind {
    // Something done or under way ("Copied ...", "Checking for updates..."). A newer notice
    // of the same topic takes its place at once.
    info,
    // Something that failed or was refused ("Could not save: ..."). Shown its full time:
    // nothing replaces it or takes it away, and what comes after it waits.
    failure,
};

} // namespace peld
