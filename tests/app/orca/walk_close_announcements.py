#!/usr/bin/python3
"""Under Orca, with a voice that takes its time as a real one does: two announcements close
together are both heard to their end, in order, once each. A fuel that brings Engine
capacity is chosen and Ctrl+S pressed at once on the unfinished form: the refused save and
the field the fuel brings are both heard."""
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402

# Seconds a character takes to say: about a real voice's pace.
PACE = 0.02


def heard_in_order(desk, since, patterns, timeout=30):
    """Waits until the voice has said each pattern to its end, in this order, since `since`."""
    end = time.monotonic() + timeout
    while True:
        heard, at, missing = desk.heard()[since:], 0, None
        for pattern in patterns:
            rx = re.compile(pattern, re.I)
            while at < len(heard) and not rx.search(heard[at]):
                at += 1
            if at == len(heard):
                missing = pattern
                break
            at += 1
        if missing is None:
            return heard
        if time.monotonic() > end:
            raise AssertionError("not heard to its end: /%s/; heard: %s; begun: %s" % (
                missing, " | ".join(heard) or "(nothing)", desk.said_since(0)[-600:]))
        time.sleep(0.05)


def walk(desk):
    desk.expect(r"Password", timeout=40, what="the first screen")
    desk.move_to(r"Try with sample data push button", most=8)
    desk.step("Return", expect=r"Add vehicle push button", timeout=30, what="the vehicle list")
    desk.step("Return", expect=r"Add vehicle\W+Registration text", what="the form")
    desk.move_to(r"Fuel type combo box\W+Choose", most=14)
    desk.quiet()
    since = len(desk.heard())
    # The choice, and the save at once: the field the fuel brings is told half a second
    # after the choice, while the refused save is still being said.
    desk.key("Down", "ctrl+s")
    heard = heard_in_order(desk, since, [r"Not saved\W+dash\W+please check colon\W+Registration",
                                         r"Engine capacity field shown below"])
    for pattern in (r"Not saved", r"Engine capacity field shown below"):
        said = [h for h in heard if re.search(pattern, h, re.I)]
        if len(said) != 1:
            raise AssertionError("/%s/ heard %d times: %s" % (pattern, len(said), " | ".join(heard)))


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="two announcements close together, both heard", pace=PACE))
