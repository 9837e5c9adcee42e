#!/usr/bin/python3
"""A vehicle, two photos and a document added by keys under Orca: after each save the keyboard
is on the new record's row or card, and Orca says it. In the photo viewer each photo says
its place and when it was added, the arrows say the photo they go to, and "Set as main
photo" says what it did with the keyboard on the viewer; the photo shown deleted is said,
then the one now shown, still in the viewer. The document row's menu opened by the Menu
key says its first entry; the document deleted is said, then Add document, where the
keyboard is. A garage added from a service record's drop-down brings the keyboard back to
the drop-down, heard once on the new garage.

    walk_saved_records.py PATH/TO/peld

The vehicle is added on its form (its drop-downs by the arrows, its make from the picker);
the photo and the document are picked in the real file dialog by typing their paths.
"""
import re
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from orca_desktop import run_walk  # noqa: E402
from orca_steps import create_first_password  # noqa: E402

PASSWORD = "Quokka lantern 7"


def write_picture(path, width=64, height=48):
    """A small true-colour PNG, a gradient."""
    rows = b"".join(b"\0" + b"".join(bytes([(x * 4) % 256, (y * 5) % 256, 128]) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write_pdf(path):
    """A one-page PDF."""
    objects = [b"<</Type/Catalog/Pages 2 0 R>>", b"<</Type/Pages/Kids[3 0 R]/Count 1>>",
               b"<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>"]
    out, offsets = bytearray(b"%PDF-1.4\n"), []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (n, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<</Size %d/Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    path.write_bytes(bytes(out))


def choose_first(desk, label, value):
    """Tab to the drop-down `label`, then Down to its first choice."""
    desk.move_to(r"%s combo box" % label, most=4)
    desk.step("Down", expect=value, what="Down on %s" % label)


def add_vehicle(desk):
    desk.step("Return", expect=r"Registration text", timeout=20, what="the Add vehicle form's first field")
    desk.type_in("ZZ99ZZZ")
    desk.move_to(r"Make read only text", most=6)
    # (Its search field, which has the keyboard, is not always said after the dialog's
    # title under load: the typing below does not depend on hearing it.)
    desk.step("Return", expect=r"Choose a make dialog", what="the make picker")
    desk.type_in("Ford")
    # The list entered says the make it is on, not only how many it holds.
    m = desk.mark()
    desk.step("Tab", expect=r"Makes\W+List with \d+ items?", what="Tab into the makes")
    desk.expect(r"List with \d+ items?\W+(?:[^|]*\|\W*)*?Ford", after=m, what="the make the list is on")
    m = desk.mark()
    desk.step("Return", expect=r"Make read only text.*Ford", what="the make taken")
    # The field's text is read whole, not without its last letter.
    desk.expect(r"^Ford\.$", after=m, what="the make's field read back")
    desk.never_said(r"^For\.$", since=m)
    # Said once, and no longer "required" once it holds a make.
    desk.quiet()
    if sum(len(re.findall(r"\bFord\b", line)) for line in desk.lines()[m:]) != 1:
        raise AssertionError("the make was said more than with its field: %s" % desk.said_since(m))
    desk.never_said(r"Required field", since=m)
    desk.step("Tab", expect=r"Model text")
    desk.type_in("Walkabout")
    choose_first(desk, "Fuel type", r"Petrol")
    choose_first(desk, "Gearbox", r"Manual")
    choose_first(desk, "Drive", r"FWD")
    choose_first(desk, "Doors", r"\b\d\b")
    desk.move_to(r"Year manufactured text", most=3)
    desk.type_in("2019")
    desk.move_to(r"Colour text", most=4)
    desk.type_in("Blue")
    # Saved, the list is back with the keyboard on the new vehicle's row.
    desk.step("ctrl+s", expect=r"Ford Walkabout push button\W+ZZ99ZZZ\W+bullet\W+2019", timeout=20,
              what="the new vehicle's row after Save")


def pick_file(desk, button, dialog, path, key="Tab"):
    """Presses `button`, types `path` into the file dialog's name field and opens it."""
    desk.move_to(r"%s push button" % button, key=key, most=8)
    desk.step("Return", expect=r"%s dialog" % dialog, timeout=20, what="the file dialog")
    desk.type_in(str(path))
    desk.key("Return")


def walk(desk):
    picture, second, pdf = desk.dir / "front.png", desk.dir / "back.png", desk.dir / "logbook.pdf"
    write_picture(picture)
    write_picture(second, 48, 64)
    write_pdf(pdf)

    create_first_password(desk, PASSWORD)
    add_vehicle(desk)

    # The vehicle opens beside the list; its photo is picked and lands with the keyboard.
    desk.key("Return")
    m = desk.mark()
    pick_file(desk, "Add photo", "Add photos", picture)
    desk.expect_landing(r"Photos\W+List with 1 item", r"Photo 1 of 1, added \d+ \w+ \d{4}, main photo", after=m,
                        what="the keyboard on the new photo")

    # A second photo, then the viewer on it: each photo says its place and its day.
    m = desk.mark()
    pick_file(desk, "Add photo", "Add photos", second, key="shift+Tab")
    desk.expect(r"Photo 2 of 2, added \d+ \w+ \d{4}", after=m, timeout=20, what="the keyboard on the second photo")
    desk.step("Return", expect=r"Photo 2 of 2, added", timeout=20, what="the viewer opened on it")
    desk.step("Left", expect=r"Photo 1 of 2, added \d+ \w+ \d{4}, main photo", what="Left in the viewer")
    desk.step("Right", expect=r"Photo 2 of 2, added", what="Right in the viewer")
    desk.move_to(r"Set as main photo push button", most=6)
    m = desk.mark()
    desk.step("space", expect=r"Set as main photo", what="the star pressed")
    desk.expect(r"Photo 2 of 2, added", after=m, what="the keyboard on the viewer")
    # The photo shown deleted: said, then the photo now shown, with the keyboard still on the viewer.
    desk.move_to(r"Delete photo push button", most=6)
    desk.step("Return", expect=r"Confirm deletion dialog", timeout=20)
    desk.step("Tab", expect=r"Delete push button")
    m, e = desk.mark(), desk.event_mark()
    desk.step("Return", expect=r"notification Photo deleted", timeout=20, what="the photo deleted")
    desk.expect(r"Photo 1 of 1, added", after=desk.expect(r"Photo deleted", after=m), what="the photo now shown")
    desk.never_focused(r"^Photos$", since=e)
    desk.step("Escape", expect=r"Photo", timeout=20, what="back from the viewer")

    # The document: picked, titled by its file name, then its row has the keyboard.
    pick_file(desk, "Add document", "Add document", pdf)
    desk.expect(r"Title text", timeout=20, what="the document's details")
    desk.expect(r"^logbook selected", what="the title offered, read whole")
    m = desk.mark()
    desk.key("Return")
    desk.expect_landing(r"Documents\W+List with 1 item", r"logbook, Other\W+bullet", after=m,
                        what="the keyboard on the new document's row")
    # Its menu, opened by the Menu key, is heard on its first entry; Escape goes back to the row.
    desk.step("Menu", expect=r"\bOpen\b", what="the document's menu by the Menu key")
    desk.step("Escape", expect=r"logbook, Other", what="back on the document's row")
    # Deleted: said, then, with no document left, the keyboard on Add document.
    desk.step("Delete", expect=r"Confirm deletion dialog", timeout=20)
    desk.step("Tab", expect=r"Delete push button")
    m = desk.mark()
    desk.step("Return", expect=r"notification\W+(?:quote\W+)?logbook\W+(?:quote\W+)?deleted", timeout=20,
              what="the document deleted")
    desk.expect(r"Add document push button", after=m, what="the keyboard on Add document")

    # A service record's garage added from its drop-down: back in the dialog, the new
    # garage is said once, with the dialog's title once, and "(none)" is not said.
    desk.move_to(r"Add service record push button", most=40)
    desk.step("Return", expect=r"Add service record dialog", timeout=20, what="the service record's dialog")
    desk.move_to(r"Garage combo box", most=6)
    m = desk.mark()
    desk.step("Down", expect=r"Garage\W+(slash\W+)?workshop name text", timeout=20, what="the new garage's form")
    # Nothing of the drop-down is said over the form.
    desk.quiet()
    desk.never_said(r"notification\W+Add a new garage|notification\W+(?:\(none\)|left paren)", since=m)
    desk.type_in("Quick Fit")
    m = desk.mark()
    desk.step("ctrl+s", expect=r"Garage combo box\W+Quick Fit", timeout=20, what="back on the drop-down")
    desk.quiet()
    said = desk.said_since(m)
    desk.never_said(r"\(none\)|left paren\W*none", since=m)
    if said.count("Add service record") != 1:
        raise AssertionError("the dialog's title was said %d times: %s" % (said.count("Add service record"), said))


if __name__ == "__main__":
    sys.exit(run_walk(walk, sys.argv, __doc__, walked="a vehicle, a photo and a document saved"))
