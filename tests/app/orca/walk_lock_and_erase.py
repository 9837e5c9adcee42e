#!/usr/bin/python3
"""Under Orca: locking, a wrong password at Unlock, the right one, Preferences, the release
notes, the dedication and Delete all data by keys.

    walk_lock_and_erase.py PATH/TO/peld

Checks what Orca says: the Unlock screen after Log out, "Incorrect password." once as it
appears, the screen the right password opens; Preferences' drop-downs with what each does,
a choice taken from the open list said once, a switch; the release notes one release at a
time; the hidden dedication opening on its OK; the Delete all data dialog and its field, and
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

    # Preferences: each drop-down says what it does; a choice from the open list is said
    # once, as the keyboard comes back to the drop-down.
    to_settings(desk)
    m = desk.mark()
    desk.step("Return", expect=r"Distance units combo box", timeout=20, what="Preferences' first control")
    desk.expect(r"Records are stored in miles", after=m, what="what the distance unit does")
    desk.step("Tab", expect=r"Display mode combo box")
    desk.step("Tab", expect=r"Currency symbol combo box")
    desk.step("alt+Down", expect=r"List with 10 items", what="the currencies' list")
    desk.step("Down", expect=r"Euro")
    m = desk.mark()
    desk.step("Return", expect=r"Currency symbol combo box\W+Euro", what="the choice taken from the list")
    desk.quiet()
    desk.never_said(r"notification Euro", since=m)
    desk.move_to(r"Sync automatically check box not checked", most=20)
    desk.step("space", expect=r"^checked", what="the switch turned on")
    desk.step("Escape", expect=r"Preferences push button", timeout=20)

    # The release notes, one release at a time; the running one says so.
    desk.move_to(r"Release notes push button", most=20)
    desk.step("Return", expect=r"Version 0 ?\.46 ?\.0.*the version you are running", timeout=20,
              what="the first release as the list is entered")
    desk.step("Down", expect=r"Version 0 ?\.45 ?\.0", what="Down to the next release")
    desk.step("Escape", expect=r"Release notes push button", timeout=20)

    # The version row says the version; five quick presses open the dedication, which
    # lands on its OK.
    desk.move_to(r"PELD push button", most=4)
    desk.expect(r"Version 0 ?\.46", what="the version row's version")
    m = desk.mark()
    desk.step(["Return"] * 5, expect=r"dialog For everyone", timeout=20, what="the dedication")
    desk.expect(r"OK push button", after=m, what="its OK taking the keyboard")
    desk.step("Return", expect=r"PELD push button", timeout=20, what="back on the version row")

    # Delete all data by keys.
    desk.move_to(r"Delete all data", most=40)
    m = desk.mark()
    desk.step("Return", expect=r"Delete all data\? dialog", timeout=20, what="the dialog")
    desk.expect(r"Type ERASE to confirm\W+(colon\W+)?text", after=m, what="its field")
    desk.type_in("ERASE")
    desk.move_to(r"Delete all data push button", most=6)
    m = desk.mark()
    desk.step("Return", expect=r"Create a password", timeout=40, what="the first screen again, once all is erased")
    desk.expect(r"Password", after=m, what="its field")
    desk.never_said(SECRET)


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="lock, a wrong and a right password, Delete all data"))
