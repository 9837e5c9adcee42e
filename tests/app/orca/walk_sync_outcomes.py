#!/usr/bin/python3
"""The Sync and Export screens by keys under Orca, through the real file dialogs.

    walk_sync_outcomes.py PATH/TO/peld

Checks what Orca says: the Sync screen's sign-in buttons by their names, with what a copy
built without a drive's client id cannot do, and that sign-in refused, heard with the
keyboard kept on the button; a sync file saved,
then merged back, and a spreadsheet exported: each outcome heard as it shows, with the
keyboard still on the button or row that did it (Orca's Where Am I says it) and never heard
passing through Back meanwhile.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402
from orca_steps import create_first_password  # noqa: E402

PASSWORD = "Quokka lantern 7"


def in_file_dialog(desk, name, expect, what):
    """Types a file name (in the folder the dialog opened on) over the one it proposes,
    and presses Enter."""
    desk.step("ctrl+a")
    # Echoed to its end before Enter: a long queue of echoes makes Orca drop what comes after.
    desk.type_in(name)
    return desk.step("Return", expect=expect, timeout=30, what=what)


def stays_on(desk, since, events_since, pattern, what):
    """The keyboard is on what matches pattern, and never went to Back since the marks."""
    desk.where_am_i(pattern, what=what)
    desk.never_focused(r"^Back push button", since=events_since)
    desk.never_said(r"Back push button", since=since)


def walk(desk):
    create_first_password(desk, PASSWORD)
    desk.step(["Tab", "Tab"], expect=r"Vehicles page tab", what="the destinations")
    desk.step(["Down", "Down", "Down"], expect=r"Settings page tab")
    desk.step("Return", expect=r"Preferences push button", timeout=20)
    desk.move_to(r"Sync between devices push button")

    # The sign-in buttons say their names.
    m = desk.mark()
    desk.step("Return", expect=r"Sign in to OneDrive push button", timeout=20, what="the Sync screen's first control")
    # This build has no client ids: the button says so before it is pressed (once: the
    # line under it is not read again with the card), and pressed, the refusal is heard
    # where the keyboard stays.
    desk.expect(r"built without a OneDrive client id", what="what the sign-in button cannot do")
    desk.quiet()
    heard = sum(line.count("built without a OneDrive client id") for line in desk.lines()[m:])
    if heard != 1:
        raise AssertionError("the missing client id was said %d times: %s" % (heard, desk.said_since(m)))
    m = desk.mark()
    desk.step("space", expect=r"built without a OneDrive client id", timeout=20, what="the refused sign-in")
    desk.quiet()
    desk.never_said(r"Google Drive|Back push button", since=m)
    desk.where_am_i(r"Sign in to OneDrive push button", what="Where Am I after the refused sign-in")
    desk.step("Tab", expect=r"Sign in to Google Drive push button")
    desk.step("Tab", expect=r"Export sync file push button")

    # A sync file saved through the save dialog.
    desk.step("Return", expect=r"Save PELD sync file dialog", timeout=20)
    m, e = desk.mark(), desk.event_mark()
    in_file_dialog(desk, "walk.peld", r"notification Sync file saved to .*walk dot peld",
                   "the export's outcome")
    stays_on(desk, m, e, r"Export sync file push button", "Where Am I after the export")

    # The same file merged back.
    desk.step("Tab", expect=r"Import and merge sync file push button")
    desk.step("Return", expect=r"Import and merge sync file dialog", timeout=20)
    m = desk.mark()
    in_file_dialog(desk, "walk.peld", r"Merge this file\? dialog", "the merge question")
    # The question is read once, not once as the dialog's description and again as its text.
    desk.quiet()
    heard = sum(line.count("will be merged into this device") for line in desk.lines()[m:])
    if heard != 1:
        raise AssertionError("the merge question was read %d times: %s" % (heard, desk.said_since(m)))
    desk.step("Tab", expect=r"Merge push button")
    m, e = desk.mark(), desk.event_mark()
    desk.step("Return", expect=r"notification Already up to date", timeout=30, what="the merge's outcome")
    stays_on(desk, m, e, r"Import and merge sync file push button", "Where Am I after the merge")

    # A spreadsheet exported from the Export screen.
    desk.step("Escape", expect=r"Sync between devices push button", timeout=20)
    desk.move_to(r"Settings page tab", key="shift+Tab")
    desk.step("Down", expect=r"More page tab")
    desk.step("Return", expect=r"Breakdown push button", timeout=20)
    desk.move_to(r"Export push button")
    desk.step("Return", expect=r"Vehicles push button", timeout=20, what="the Export screen's first row")
    desk.step("Return", expect=r"Save CSV file dialog", timeout=20)
    m, e = desk.mark(), desk.event_mark()
    in_file_dialog(desk, "walk.csv", r"notification Saved to .*walk dot csv", "the export's outcome")
    stays_on(desk, m, e, r"Vehicles push button", "Where Am I after the spreadsheet")


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="the Sync and Export screens' outcomes"))
