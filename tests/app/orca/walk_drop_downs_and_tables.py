#!/usr/bin/python3
"""Under Orca, with the sample data: a report table heard on the way in with the cell the
keyboard is on, cell by cell with its column headers, and on the way out; the sample data's strip said as it opens; the add-vehicle form's drop-downs heard with their label
and choice, and a choice moved with the arrows; its empty fields by their labels; the field a
choice brings, announced; a refused save heard as it appears; a record list entered says its
current row; the due dates entered say the first, most urgent, row, and Down the second."""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402


def walk(desk):
    desk.expect(r"Password", timeout=40, what="the first screen")
    desk.move_to(r"Try with sample data push button", most=8)
    m = desk.mark()
    desk.step("Return", expect=r"Add vehicle push button", timeout=30, what="the vehicle list")
    # The strip across the top is said; the lock screen's buttons are not, as they go.
    desk.expect(r"notification Sample data\W+Nothing here is real", after=m, what="the sample data's strip")
    desk.never_said(r"check for update", since=m)

    # Reports: the table is heard as the keyboard enters it, moves in it and leaves it.
    desk.move_to(r"Vehicles page tab", key="shift+Tab", most=4)
    desk.step(["Down", "Down"], expect=r"Reports page tab")
    desk.step("Return", expect=r"Report combo box\W+MOT due by vehicle", what="the report drop-down")
    desk.step("Tab", expect=r"Vehicle type combo box\W+All types")
    m = desk.mark()
    desk.step("Tab", expect=r"MOT due by vehicle.*table with \d+ rows \d+ columns", what="Tab into the table")
    # Then the cell the keyboard is on, as the bus names it.
    cell = desk.focused()
    if not cell or cell["role"] != "table cell":
        raise AssertionError("Tab into the table left the keyboard on %s" % cell)
    desk.expect(r"table with \d+ rows \d+ columns\W+(?:[^|]*\|\W*)*?%s" % re.escape(cell["name"].split()[0]),
                after=m, what="the current cell after the table")
    desk.step("Down", expect=r"Due in|Overdue|Not recorded", what="Down in the table")
    desk.step("Right", expect=r"Registration column header", what="Right in the table")
    desk.step("Tab", expect=r"push button", what="Tab out of the table")

    # Reminders: entered, the list says its first row, what, which vehicle and when.
    desk.move_to(r"Reports page tab", key="shift+Tab", most=6)
    desk.step("Up", expect=r"Reminders page tab")
    m = desk.mark()
    desk.step("Return", expect=r"Due dates\W+List with \d+ items", timeout=20, what="the due dates entered")
    row = r"(MOT|Tax|Insurance|Service), [^|]+, (overdue by \d+ days?|due today|due tomorrow|due in \d+ days?)"
    desk.expect(row, after=m, what="the first row as the list is entered")
    first = re.search(row, desk.said_since(m), re.I).group(0)
    m = desk.mark()
    desk.step("Down", expect=row, what="Down to the second row")
    second = re.search(row, desk.said_since(m), re.I).group(0)
    if second == first:
        raise AssertionError("Down said the first row again: %s" % second)
    desk.move_to(r"Reminders page tab", key="shift+Tab", most=4)

    # Garages: a refused save's field error is said once; a garage deleted is said, and
    # the keyboard lands on the garage after it.
    desk.move_to(r"More page tab", key="Up", most=5)
    desk.step("Return", expect=r"Breakdown push button", timeout=20)
    desk.step("Tab", expect=r"Garages push button")
    desk.step("Return", expect=r"Add garage push button", timeout=20)
    desk.step("ctrl+n", expect=r"Garage\W+(slash\W+)?workshop name text", timeout=20, what="the new garage's form")
    desk.type_in("Walk Garage")
    desk.step("Tab", expect=r"Phone text")
    desk.step("Tab", expect=r"Email text")
    desk.type_in("bad")
    desk.move_to(r"Add garage push button", most=6)
    m = desk.mark()
    desk.step("Return", expect=r"notification Enter an email address", what="the refused e-mail address")
    desk.quiet()
    heard = sum(line.count("Enter an email address") for line in desk.lines()[m:])
    if heard != 1:
        raise AssertionError("the e-mail's error was said %d times: %s" % (heard, desk.said_since(m)))
    desk.step("Escape", expect=r"Discard changes")
    desk.step("Tab", expect=r"Discard push button")
    desk.step("Return", expect=r"Add garage push button", timeout=20)
    m = desk.mark()
    desk.step("Tab", expect=r"\w push button", what="the first garage")
    first = re.findall(r"(\w[\w ]*?) push button", desk.said_since(m))[-1]
    desk.step("Delete", expect=r"Confirm deletion dialog", timeout=20)
    desk.step("Tab", expect=r"Delete push button")
    m, e = desk.mark(), desk.event_mark()
    desk.step("Return", expect=r"notification %s deleted" % re.escape(first), timeout=20, what="the garage deleted")
    landed = desk.heard_focus(e, m, what="the deletion")
    if re.match(re.escape(first), landed["name"] or ""):
        raise AssertionError("the keyboard stayed on the deleted garage: %s" % desk.said_since(m))
    said = desk.where_am_i(r"%s push button" % re.escape(landed["name"].split(",")[0]),
                           what="Where Am I after the deletion")
    if re.search(r"%s push button" % re.escape(first), said):
        raise AssertionError("Where Am I said the deleted garage: %s" % said)

    desk.step("Escape", expect=r"Garages push button", timeout=20, what="back on the More screen")
    desk.move_to(r"More page tab", key="shift+Tab", most=6)
    desk.move_to(r"Reminders page tab", key="Down", most=5)

    # Add vehicle: label and choice, a choice moved with the arrows.
    desk.step("Up", expect=r"Vehicles page tab")
    desk.step("Return", expect=r"Add vehicle push button", timeout=20)
    desk.step("Return", expect=r"Add vehicle\W+Registration text", what="the pushed form: its title, then its first field")
    desk.move_to(r"(^|\| )Type combo box", most=10)
    desk.expect(r"\bCar\b", what="the Type drop-down's choice")
    desk.step("Down", expect=r"Motorcycle", what="Down on the closed Type drop-down")
    desk.step("Up", expect=r"\bCar\b", what="Up on the closed Type drop-down")
    # Empty text fields entered by Tab say their label and role.
    desk.step("Tab", expect=r"Make read only text", what="Tab into Make")
    desk.step("Tab", expect=r"Model text", what="Tab into the empty Model field")
    desk.move_to(r"Fuel type combo box", most=8)
    desk.expect(r"Choose", what="the Fuel type drop-down's choice")
    desk.step("Down", expect=r"Petrol", what="Down on Fuel type")
    desk.expect(r"Engine capacity field shown below", what="the field a fuel choice brings")
    # A save refused is heard as it appears, with what to put right.
    desk.step("ctrl+s", expect=r"Not saved\W+dash\W+please check colon\W+Registration, Make", what="Ctrl+S on the unfinished form")
    desk.never_said(r"star")
    desk.step("Escape", expect=r"Discard changes")
    desk.step("Tab", expect=r"Discard push button")
    desk.step("Return", expect=r"Add vehicle push button", timeout=20)

    # A fill-up list: entered, it says its current record, not only how many it holds.
    desk.move_to(r"Volkswagen Golf push button", key="shift+Tab", most=6)
    desk.step("Return")
    desk.move_to(r"Add fill.{0,8}up push button", most=20)
    desk.step("Tab", expect=r"Fuel\W+List with \d+ items?\W+\d+ \w+ \d{4}", what="Tab into the fill-ups")


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__))
