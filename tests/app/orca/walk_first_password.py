#!/usr/bin/python3
"""PELD's first password, its recovery code and locking, walked by keys under Orca.

    walk_first_password.py PATH/TO/peld

Checks what Orca says: the first screen's title and field, Tab from field to field, a
mismatch spoken as it appears, the typed passwords never spoken, the recovery code heard
and readable, an outcome notice, the lock screen after Log out, and on the forgotten-password
screen a wrong recovery code, by Enter and by "Check code": the error heard, the keyboard
back on the code to put it right, never on the erase; then the right code, the new-password
step said as it appears, and a mismatch withdrawn once the new password matches.
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402

FIRST = "Quokka lantern 7"
WRONG = "Wombat kettle 3"
# A code that is not the one shown.
WRONG_CODE = "AAAA-BBBB-CCCC-DDDD-EEEE"
# The way out that must never be where the keyboard lands after a wrong code.
ERASE = r"No code|Erase this device"
# Words of the passwords Orca must never say.
SECRET = r"quokka|lantern|wombat|kettle"


def walk(desk):
    desk.expect(r"Create a password", timeout=40, what="the first screen's title")
    desk.expect(r"^Password", what="the first field after the title")

    # Tab goes from field to field, and nothing typed is spoken.
    desk.step(text=FIRST)
    desk.step("Tab", expect=r"Confirm password", what="Tab from Password")
    desk.step(text=WRONG)
    desk.step("Tab", expect=r"Create password", what="Tab from Confirm password")
    desk.step("Return", expect=r"Passwords do not match", what="the mismatch as it appears")

    # Back in the confirmation, selecting all must not read it out.
    desk.step("shift+Tab", expect=r"Confirm password")
    desk.key("ctrl+a")
    desk.step(text=FIRST)
    m = desk.mark()
    desk.step("Return", expect=r"notification Vehicles", timeout=30, what="the first screen after creating the password")
    desk.expect(r"Add vehicle", after=m, what="its first control")
    desk.never_said(SECRET)

    # Settings through the destinations, then the recovery code's tile.
    desk.step(["Tab", "Tab"], expect=r"Vehicles page tab", what="the destinations")
    desk.step(["Down", "Down", "Down"], expect=r"Settings page tab")
    desk.step("Return", expect=r"Preferences", what="Settings' first control")
    desk.step(["Tab", "Tab"], expect=r"Recovery code.*Not created yet", what="the recovery code's tile")

    # The code: heard as the dialog opens, then one character with the arrow.
    m = desk.mark()
    desk.step("Return", expect=r"Your recovery code dialog", timeout=20, what="the code's dialog")
    desk.expect(r"Recovery code read only text", after=m, what="the code as a Tab stop")
    # The field's text may follow its name in an utterance of its own.
    whole = r"\b([A-Z0-9]{4}(?: dash [A-Z0-9]{4}){4})\b"
    desk.expect(whole, after=m, what="the code heard whole")
    code = re.search(whole, desk.said_since(m))
    first, second = code.group(1)[0], code.group(1)[1]
    desk.step("Home", expect=r"^%s$" % re.escape(first), what="the code's first character")
    desk.step("Right", expect=r"^%s$" % re.escape(second), what="the code's second character")
    desk.step("Tab", expect=r"Copy recovery code", what="what Copy copies")
    desk.step("space", expect=r"notification Copied", what="the copy's outcome, spoken as it appears")
    desk.step("Tab", expect=r"I have stored this code safely")
    desk.step("space", expect=r"checked")
    desk.step("Tab", expect=r"Done")
    desk.step("space", expect=r"Recovery code", what="the keyboard back on the tile")

    # Locking is spoken: the Unlock screen and its field.
    desk.move_to(r"(^|\| )Log out push button")
    m = desk.mark()
    desk.step("space", expect=r"^Unlock$", timeout=20, what="the lock screen's title")
    desk.expect(r"Unlock \| Password password text", after=m, what="the unlock screen's title, then its field")
    desk.never_said(SECRET)

    # The forgotten password: a wrong code by Enter, then by the button.
    desk.move_to(r"Forgot password\W+push button", most=8)
    m = desk.mark()
    desk.step("Return", expect=r"Recovery code text", timeout=20, what="the forgotten-password screen's field")
    desk.expect(r"Enter the recovery code you saved", after=m, what="what the screen offers")
    desk.type_in(WRONG_CODE)
    m, e = desk.mark(), desk.event_mark()
    desk.step("Return", expect=r"That is not the recovery code", timeout=20, what="a wrong code by Enter")
    desk.where_am_i(r"Recovery code text", what="Where Am I after the wrong code")
    desk.never_focused(ERASE, since=e)
    desk.never_said(ERASE, since=m)
    desk.step("Tab", expect=r"Check code push button")
    m, e = desk.mark(), desk.event_mark()
    # The second wrong try waits two seconds before it is answered.
    desk.step("space", expect=r"That is not the recovery code", timeout=20, what="a wrong code by the button")
    desk.expect(r"Recovery code text", after=m, what="the keyboard back on the code")
    desk.never_focused(ERASE, since=e)
    desk.never_said(ERASE, since=m)

    # The right code (the wrong one is selected, so typing replaces it): the new-password
    # step is said as it appears.
    desk.type_in(code.group(1).replace(" dash ", "-"))
    m = desk.mark()
    desk.step("Return", expect=r"New password password text", timeout=20, what="the new password's field")
    desk.expect(r"Code accepted\W+Choose a new password", after=m, what="the step that appeared")
    # A mismatch, then the new password changed to match: Confirm no longer says it.
    desk.step(text=WRONG)
    desk.step("Tab", expect=r"Confirm new password")
    desk.step(text=FIRST)
    desk.step("Return", expect=r"Passwords do not match", what="the mismatch")
    desk.step("shift+Tab", expect=r"New password password text")
    desk.key("ctrl+a")
    desk.step(text=FIRST)
    m = desk.mark()
    desk.step("Tab", expect=r"Confirm new password", what="Confirm after the passwords match")
    desk.quiet()
    desk.never_said(r"do not match", since=m)
    desk.step("Return", expect=r"notification Vehicles|Add vehicle", timeout=30, what="PELD open with the new password")
    desk.never_said(SECRET)


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="first password, recovery code, locking"))
