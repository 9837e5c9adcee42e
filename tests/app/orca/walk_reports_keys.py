#!/usr/bin/python3
"""The Reports screen by keys under Orca: its title bar's actions and its content.

    walk_reports_keys.py PATH/TO/peld

Checks what Orca says: entering Reports says its first control, an arrow pressed on
"Print / save as PDF" goes into the screen's content, never onto Log out, and a report
without records (there are no vehicles yet) says so as one stop.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402
from orca_steps import create_first_password  # noqa: E402

PASSWORD = "Quokka lantern 7"


def walk(desk):
    create_first_password(desk, PASSWORD)
    desk.step(["Tab", "Tab"], expect=r"Vehicles page tab", what="the destinations")
    desk.step(["Down", "Down"], expect=r"Reports page tab")
    desk.step("Return", expect=r"Report combo box", timeout=20, what="Reports' first control")
    desk.step("shift+Tab", expect=r"Log out push button")
    desk.step("shift+Tab", expect=r"Print.*save as PDF push button")
    m, e = desk.mark(), desk.event_mark()
    desk.step("Down", expect=r"Report combo box", what="Down from Print goes into the content")
    desk.never_focused(r"Log out", since=e)
    desk.never_said(r"Log out", since=m)

    # No vehicles: the empty report is one stop that says what it holds; the next Tab leaves
    # the screen's content.
    desk.move_to(r"MOT due by vehicle\W+colon\W+No vehicles match", most=4)
    desk.step("Tab", expect=r"page tab|push button", what="Tab on from the empty report")


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__))
