#pragma once

namespace peld {

// Makes Enter press the focused button in every window of the application, as Space does:
// tool buttons, push buttons outside dialogs and the hand-drawn buttons, which Qt leaves
// to Space alone. Ticks and radio buttons keep Enter for their form. Installing it again
// does nothing.
void pressFocusedButtonsOnEnter();

} // namespace peld
