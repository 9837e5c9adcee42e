#!/usr/bin/python3
"""PELD's first password, its recovery code and locking, walked by keys under Orca.

    walk_first_password.py PATH/TO/peld

Checks what Orca says: the first screen's title and field, Tab from field to field, a
mismatch spoken as it appears, the typed passwords never spoken, the recovery code heard
and readable, an outcome notice, and the lock screen after Log out.
"""
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import OrcaDesktop, Skip  # noqa: E402

FIRST = "Quokka lantern 7"
WRONG = "Wombat kettle 3"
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
    desk.step("Return", expect=r"Vehicles", timeout=30, what="the first screen after creating the password")
    desk.quiet()
    desk.never_said(SECRET)

    # The recovery code: Settings, its tile, the code itself, Copy and its notice.
    desk.step("ctrl+4", expect=r"Settings", what="Settings")
    said = ""
    for _ in range(12):
        said = desk.step("Tab", expect=r".")
        if "Recovery code" in said:
            break
    else:
        raise AssertionError("Tab never reached the recovery code; last heard: %s" % said)
    desk.step("Return", expect=r"Your recovery code", timeout=20, what="the code's dialog")
    code = desk.expect(r"Recovery code .*[A-Z0-9]{4}", what="the code itself")
    desk.step("Right", expect=r"^\S$|^[a-z0-9]$", what="the code read character by character")
    desk.step("Tab", expect=r"Copy recovery code", what="what Copy copies")
    desk.step("space", expect=r"Copied", what="the copy's outcome, spoken as it appears")
    desk.step("Tab", expect=r"I have stored this code safely")
    desk.step("space", expect=r"checked")
    desk.step("Tab", expect=r"Done")
    desk.step("Return", expect=r"Recovery code", what="the keyboard back on the tile")
    del code

    # Locking is spoken: the Unlock screen and its field.
    desk.step("ctrl+l", expect=r"Unlock", what="the lock screen")
    desk.expect(r"Password", what="the unlock screen's field")
    desk.quiet()
    desk.never_said(SECRET)


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    with tempfile.TemporaryDirectory(prefix="peld-home.") as home:
        try:
            with OrcaDesktop(peld=argv[1], home=home) as desk:
                walk(desk)
        except Skip as why:
            print("skipped: %s" % why)
            return 77
    print("walked: first password, recovery code, locking")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
