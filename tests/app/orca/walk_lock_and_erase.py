#!/usr/bin/python3
"""Under Orca: locking, a wrong password at Unlock, the right one, and Delete all data by
keys.

    walk_lock_and_erase.py PATH/TO/peld

Checks what Orca says: the Unlock screen after Log out, "Incorrect password." once as it
appears, the screen the right password opens, the Delete all data dialog and its field, and
the first screen PELD starts again with once everything is erased. No password is spoken.
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402
from orca_steps import create_first_password  # noqa: E402

RIGHT = "Quokka lantern 7"
WRONG = "Wombat kettle 3"
SECRET = r"quokka|lantern|wombat|kettle"


def to_settings(desk):
    desk.move_to(r"page tab", key="Tab", most=4)
    desk.move_to(r"Settings page tab", key="Down", most=5)
    desk.step("Return", expect=r"Preferences", what="Settings' first control")


def walk(desk):
    create_first_password(desk, RIGHT)

    # Locked from Settings' Log out row.
    to_settings(desk)
    desk.move_to(r"(^|\| )Log out push button")
    m = desk.mark()
    desk.step("Return", expect=r"^Unlock$", timeout=20, what="the lock screen's title")
    desk.expect(r"Password password text", after=m, what="the unlock field")

    # A wrong password: the error heard as it appears, once.
    desk.step(text=WRONG)
    m = desk.mark()
    desk.step("Return", expect=r"Incorrect password", timeout=20, what="the wrong password's error")
    desk.quiet()
    said = [line for line in desk.lines()[m:] if re.search(r"Incorrect password", line, re.I)]
    if len(said) != 1:
        raise AssertionError("Incorrect password heard %d times: %s" % (len(said), desk.said_since(m)))

    # The right one (the wrong one is selected, so typing replaces it) unlocks.
    desk.step(text=RIGHT)
    desk.step("Return", expect=r"notification Vehicles|Add vehicle", timeout=30, what="the screen after unlocking")

    # Delete all data by keys.
    to_settings(desk)
    desk.move_to(r"Delete all data", most=40)
    m = desk.mark()
    desk.step("Return", expect=r"Delete all data\? dialog", timeout=20, what="the dialog")
    desk.expect(r"Type ERASE to confirm\W+(colon\W+)?text", after=m, what="its field")
    desk.step(text="ERASE")
    desk.move_to(r"Delete all data push button", most=6)
    m = desk.mark()
    desk.step("Return", expect=r"Create a password", timeout=40, what="the first screen again, once all is erased")
    desk.expect(r"Password", after=m, what="its field")
    desk.quiet()
    desk.never_said(SECRET)


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="lock, a wrong and a right password, Delete all data"))
