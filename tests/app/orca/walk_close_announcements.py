#!/usr/bin/python3
"""Under Orca, with a voice that takes its time as a real one does: two announcements close
together are both heard to their end, once each. A fuel that brings Engine capacity is
chosen with Down: the choice and the field it brings are said one right after the other,
and both are heard, the choice first. Ctrl+S on the unfinished form is then heard once."""
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402

# Seconds a character takes to say: about a real voice's pace.
PACE = 0.02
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
    desk.move_to(r"Fuel type combo box", most=14)
    desk.expect(r"Choose", what="the Fuel type drop-down's choice")
    desk.quiet()
    since = len(desk.heard())
    # The choice, and right after it the field the fuel brings, said to follow the choice.
    # (A key pressed after an announcement has begun silences it, as any key does in Orca.)
    desk.key("Down")
    field = r"Engine capacity field shown below"
    heard = heard_once_each(desk, since, [field])
    choice = [i for i, h in enumerate(heard) if re.search(r"\bPetrol\b", h, re.I)]
    told = [i for i, h in enumerate(heard) if re.search(field, h, re.I)]
    if not choice or choice[0] > told[0]:
        raise AssertionError("the choice not heard before the field it brings: %s" % " | ".join(heard))
    since = len(desk.heard())
    desk.key("ctrl+s")
    heard_once_each(desk, since, [r"Not saved\W+dash\W+please check colon\W+Registration"])


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="two announcements close together, both heard", **DESKTOP))
