#!/usr/bin/python3
"""A vehicle with 300 service visits and a few fill-ups, by keys under Orca: Page Down and
Page Up in the service history move a screenful of visits, not to its ends, and End and
Home still reach them. The fill-up dialog is named by its title, its date first in Tab
order. A visit, a fill-up and then the vehicle deleted: each deletion is said, then the row
that took the deleted one's place (the add button when none is left). An empty Insurance
list says so at its add button, and Down from a vehicle's check box stays in the list.

    walk_long_history.py PATH/TO/peld

The records are written into PELD's records file between two runs: the first password is
made in the first run, the vehicle and its history are added with PELD closed, and the
second run unlocks and walks them.
"""
import re
import sqlite3
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402
from orca_steps import create_first_password  # noqa: E402

PASSWORD = "Quokka lantern 7"
VISITS = 300
FILL_UPS = 4
VEHICLE = "walk-vehicle"
DAY = 86400


def fill(db, table, values):
    """Inserts `values` into `table`, giving every other column without a default that must
    hold something a value of its kind."""
    row = dict(values)
    for _, name, kind, notnull, default, _ in db.execute("PRAGMA table_info(%s)" % table):
        if name not in row and notnull and default is None:
            row[name] = 0 if re.search(r"INT|REAL|NUM", kind or "", re.I) else ""
    names = list(row)
    db.execute("INSERT INTO %s (%s) VALUES (%s)" % (table, ", ".join(names), ", ".join("?" * len(names))),
               [row[n] for n in names])


def write_history(home):
    """A vehicle with VISITS service visits, newest first as "Visit 0", and FILL_UPS fill-ups."""
    found = list(Path(home).rglob("tessaly.sqlite"))
    if len(found) != 1:
        raise AssertionError("the records file is not where the walk looks: %s" % found)
    now = int(time.time())
    today = now - now % DAY
    db = sqlite3.connect(str(found[0]))
    with db:
        fill(db, "vehicles", {"id": VEHICLE, "make": "Volvo", "model": "Estate", "registration": "LH01STR",
                              "created_at": now, "updated_at": now})
        for i in range(VISITS):
            fill(db, "service_records", {"id": "visit-%d" % i, "vehicle_id": VEHICLE, "date": today - i * 7 * DAY,
                                         "mileage": 90000 - i * 250, "cost_pence": 5000 + i,
                                         "garage": "Garage %d" % i, "notes": "Visit %d" % i,
                                         "created_at": now - i, "updated_at": now - i})
        for i in range(FILL_UPS):
            fill(db, "fuel_records", {"id": "fill-%d" % i, "vehicle_id": VEHICLE, "date": today - i * 14 * DAY,
                                      "kind": "Fuel", "mileage": 90000 - i * 400, "quantity": 40 + i,
                                      "cost_pence": 6000 + i, "is_full": 1,
                                      "created_at": now - i, "updated_at": now - i})
    db.close()


def visit_said(desk, mark):
    """The number of the last visit Orca said since `mark`."""
    found = re.findall(r"Visit (\d+)", desk.said_since(mark))
    if not found:
        raise AssertionError("no visit said: %s" % desk.said_since(mark))
    return int(found[-1])


def delete_and_hear(desk, deleted, landed, what):
    """Delete on the row with the keyboard, confirmed; Orca says `deleted`, then `landed`."""
    desk.step("Delete", expect=r"Confirm deletion dialog", timeout=20)
    desk.step("Tab", expect=r"Delete push button")
    m = desk.mark()
    desk.step("Return", expect=deleted, timeout=20, what=what)
    desk.expect(landed, after=desk.expect(deleted, after=m), what="where the keyboard landed, after %s" % what)


def walk(desk):
    create_first_password(desk, PASSWORD)
    desk.stop_peld()
    write_history(desk.home)
    desk.start_peld()
    desk.expect(r"Password password text", timeout=40, what="the unlock screen")
    desk.step(text=PASSWORD)
    desk.step("Return", expect=r"Add vehicle", timeout=30, what="the vehicle list after unlocking")

    # The vehicle's page beside the list, then its service history.
    desk.move_to(r"Volvo Estate push button", most=6)
    desk.key("Return")
    m = desk.mark()
    desk.move_to(r"Service history\W+List with %d items" % VISITS, most=60)
    desk.expect(r"List with %d items\W+[^|]*Visit 0\b" % VISITS, after=m, what="the newest visit")

    # Page Down moves a screenful on, not to the oldest visit; Page Up comes back.
    m = desk.mark()
    desk.step("Next", expect=r"Visit \d+", what="Page Down")
    down = visit_said(desk, m)
    if not 4 <= down < VISITS // 4:
        raise AssertionError("Page Down went from visit 0 to visit %d" % down)
    m = desk.mark()
    desk.step("Next", expect=r"Visit \d+", what="Page Down again")
    again = visit_said(desk, m)
    if not down < again < 3 * down:
        raise AssertionError("the second Page Down went from visit %d to visit %d" % (down, again))
    m = desk.mark()
    desk.step("Prior", expect=r"Visit \d+", what="Page Up")
    up = visit_said(desk, m)
    if not 0 < up < again:
        raise AssertionError("Page Up went from visit %d to visit %d" % (again, up))
    desk.step("End", expect=r"Visit %d\b" % (VISITS - 1), what="End on the oldest visit")
    desk.step("Home", expect=r"Visit 0\b", what="Home on the newest visit")

    # The fill-up's dialog: named by its title alone, and its date first in Tab order, as on
    # screen.
    desk.move_to(r"Add fill\W+(?:dash\W+)?up push button", key="shift+Tab", most=8)
    m = desk.mark()
    desk.step("Return", expect=r"Add fill\W+(?:dash\W+)?up dialog", timeout=20, what="the fill-up's dialog")
    desk.expect(r"Mileage", after=m, what="its first field")
    desk.never_said(r"dialog\W+\d{1,2} \w{3} \d{4}", since=m)
    desk.step("shift+Tab", expect=r"Date colon\W+\d{1,2} \w{3} \d{4} push button", what="the date before Mileage")
    desk.step("shift+Tab", expect=r"Save push button", what="nothing before the date but the dialog's buttons")
    desk.step("Escape", expect=r"Add fill\W+(?:dash\W+)?up push button", timeout=20, what="back from the dialog")
    desk.move_to(r"Service history\W+List with %d items" % VISITS, most=8)

    # A visit deleted: what was deleted is said, then the visit that took its place, and the
    # arrows go on from there.
    delete_and_hear(desk, r"notification Service record deleted", r"Visit 1\b", what="the visit deleted")
    desk.step("Down", expect=r"Visit 2\b", what="Down after the deletion")

    # A fill-up deleted the same way, in the fuel log.
    desk.move_to(r"Fuel\W+List with %d items" % FILL_UPS, key="shift+Tab", most=8)
    delete_and_hear(desk, r"notification Fill\W+(?:dash\W+)?up deleted", r"\b41\W+00 L", what="the fill-up deleted")
    desk.step("Down", expect=r"\b42\W+00 L", what="Down after the deletion")

    # An empty Insurance list says so at its add button.
    desk.move_to(r"page tab", key="shift+Tab", most=40)
    desk.move_to(r"More page tab", key="Down", most=6)
    desk.step("Return", expect=r"push button", timeout=20, what="the More screen")
    desk.move_to(r"Insurance push button", most=8)
    desk.step("Return", expect=r"Add insurance policy push button\W+No insurance recorded yet", timeout=20,
              what="the empty Insurance list at its add button")
    desk.step("Escape", expect=r"Insurance push button", timeout=20, what="back on the More screen")
    desk.move_to(r"More page tab", key="shift+Tab", most=8)
    desk.move_to(r"Vehicles page tab", key="Up", most=6)
    desk.step("Return", expect=r"Add vehicle push button", timeout=20, what="the vehicle list")

    # Down from a row's check box stays in the list, never on a destination.
    desk.move_to(r"Owned colon\W+Volvo Estate check box", most=8)
    e = desk.event_mark()
    desk.key("Down")
    desk.quiet()
    desk.never_focused(r"page tab", since=e)

    # The vehicle deleted from the list: with none left, the keyboard is on Add vehicle.
    desk.move_to(r"Volvo Estate push button", key="shift+Tab", most=40)
    desk.step("Delete", expect=r"Confirm deletion dialog", timeout=20)
    desk.step("Tab", expect=r"Delete push button")
    m = desk.mark()
    desk.step("Return", expect=r"notification Volvo Estate deleted", timeout=20, what="the vehicle deleted")
    desk.expect(r"Add vehicle push button", after=m, what="the keyboard on Add vehicle")


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="a long service history a screenful at a time"))
