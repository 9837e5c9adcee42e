#!/usr/bin/python3
"""The location form's road chips under Orca: offered for a postcode another location uses,
they come between the road and the notes as Tab goes, and their heading is heard once as the
keyboard enters them, not with every chip.

    walk_location_chips.py PATH/TO/peld
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402
from orca_steps import create_first_password  # noqa: E402

PASSWORD = "Quokka lantern 7"
POSTCODE = "SW1A 1AA"
HEADING = r"Used with this postcode colon"


def open_add_location(desk):
    desk.move_to(r"Add location push button", key="shift+Tab", most=4)
    desk.step("Return", expect=r"Add location\W+Name text", timeout=20, what="the location form")


def add_location(desk, name, road):
    open_add_location(desk)
    desk.type_in(name)
    desk.step("Tab", expect=r"Type combo box")
    desk.step("Down", expect=r"Roadside")
    desk.step("Tab", expect=r"Postcode text")
    desk.type_in(POSTCODE)
    desk.move_to(r"Road\W+slash\W+site name text", most=3)
    desk.type_in(road)
    # The card says its name, kind and place.
    desk.step("ctrl+s", expect=r"%s, Roadside, %s, %s push button" % (name, road, POSTCODE), timeout=20,
              what="the saved location's card")


def walk(desk):
    create_first_password(desk, PASSWORD)
    desk.step(["Tab", "Tab"], expect=r"Vehicles page tab", what="the destinations")
    desk.step("Up", expect=r"More page tab")
    desk.step("Return", expect=r"Breakdown push button", timeout=20)
    desk.move_to(r"Locations push button", most=4)
    desk.step("Return", expect=r"Locations\W+Add location push button", timeout=20)
    add_location(desk, "Home", "Acacia Avenue")
    add_location(desk, "Work", "Baker Street")

    # A third place at the same postcode: both roads are offered.
    open_add_location(desk)
    desk.type_in("Gym")
    desk.step("Tab", expect=r"Type combo box")
    desk.step("Tab", expect=r"Postcode text")
    desk.type_in(POSTCODE)
    desk.step("Tab", expect=r"Road\W+slash\W+site name text")
    m = desk.mark()
    desk.step("Tab", expect=r"Use Acacia Avenue as the road push button", what="Tab from the road to the first chip")
    said = desk.said_since(m)
    if said.count("Used with this postcode") != 1:
        raise AssertionError("the chips' heading was not heard once on the way in: %s" % said)
    m = desk.mark()
    desk.step("Tab", expect=r"Use Baker Street as the road push button", what="Tab to the second chip")
    desk.never_said(HEADING, since=m)
    desk.step("Tab", expect=r"Notes text", what="Tab from the last chip")
    desk.step("shift+Tab", expect=HEADING, what="back into the chips from the notes")
    desk.expect(r"Use Baker Street as the road push button")
    desk.step("space", expect=r"Road\W+slash\W+site name text", what="a chip pressed puts its road in the field")
    desk.expect(r"Baker Street")


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="the location form's road chips"))
