#!/usr/bin/python3
"""Under Orca, with a voice that takes its time as a real one does: two announcements close
together are both heard to their end, once each. A fuel that brings Engine
capacity is chosen and Ctrl+S pressed at once on the unfinished form: the refused save and
the field the fuel brings are both heard, each once."""
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402

# Seconds a character takes to say: about a real voice's pace.
PACE = 0.02
# Seconds from the choice to the save, the keys' own delay aside.
SAVE_AFTER = 0.3
# The desktop this walk wants, also in a shared session (run_walks.py).
DESKTOP = {"pace": PACE}


def heard_once_each(desk, since, patterns, timeout=30):
    """Waits until the voice has said each pattern to its end, once, since `since`."""
    end = time.monotonic() + timeout
    while True:
        heard = desk.heard()[since:]
        counts = {p: sum(1 for h in heard if re.search(p, h, re.I)) for p in patterns}
        if all(n >= 1 for n in counts.values()):
            desk.quiet()
            heard = desk.heard()[since:]
            counts = {p: sum(1 for h in heard if re.search(p, h, re.I)) for p in patterns}
            if all(n == 1 for n in counts.values()):
                return heard
            raise AssertionError("heard more than once: %s; heard: %s" % (counts, " | ".join(heard)))
        if time.monotonic() > end:
            raise AssertionError("not heard to its end: %s; heard: %s; begun: %s" % (
                [p for p, n in counts.items() if not n], " | ".join(heard) or "(nothing)", desk.said_since(0)[-600:]))
        time.sleep(0.05)


def walk(desk):
    desk.expect(r"Password", timeout=40, what="the first screen")
    desk.move_to(r"Try with sample data push button", most=8)
    desk.step("Return", expect=r"Add vehicle push button", timeout=30, what="the vehicle list")
    desk.step("Return", expect=r"Add vehicle\W+Registration text", what="the form")
    desk.move_to(r"Fuel type combo box\W+Choose", most=14)
    desk.quiet()
    since = len(desk.heard())
    # The choice, then the save before the field the fuel brings is told (half a second after
    # the choice): the two announcements come out close together. (A key pressed after an
    # announcement has begun silences it, as any key does in Orca.)
    desk.key("Down")
    time.sleep(SAVE_AFTER)
    desk.key("ctrl+s")
    heard_once_each(desk, since, [r"Not saved\W+dash\W+please check colon\W+Registration",
                                  r"Engine capacity field shown below"])


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="two announcements close together, both heard", **DESKTOP))
