"""Writes what the accessibility bus carries that a walk waits on, one JSON object a line:
the keyboard moving to a control, a field's text changing, a window becoming active, a box
checked. Run by OrcaDesktop beside Orca, under the Python Orca itself runs on (it has the
AT-SPI bindings):

    bus_events.py EVENTS.log

Each line holds the time (time.monotonic()), the event's type and first detail, and the
control's name, role and description; for a text change also the inserted or removed text.
"""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

KINDS = ("object:state-changed:focused", "object:text-changed:insert", "object:text-changed:delete",
         "object:state-changed:checked", "window:activate")


def asked(call, default=""):
    """What a call on a control answers, or `default` when the control is gone meanwhile."""
    try:
        value = call()
    except Exception:  # a control destroyed before it is asked raises GLib errors of its own
        return default
    return default if value is None else value


def main(path):
    out = open(path, "a", buffering=1, encoding="utf-8")

    def heard(event):
        source = event.source
        line = {"t": time.monotonic(), "type": event.type, "d1": event.detail1, "name": asked(source.get_name),
                "role": asked(source.get_role_name), "desc": asked(source.get_description)}
        if event.type.startswith("object:text-changed"):
            line["data"] = event.any_data if isinstance(event.any_data, str) else ""
        out.write(json.dumps(line) + "\n")

    listener = Atspi.EventListener.new(heard)
    for kind in KINDS:
        listener.register(kind)
    out.write(json.dumps({"t": time.monotonic(), "type": "listening"}) + "\n")
    Atspi.event_main()


if __name__ == "__main__":
    main(sys.argv[1])
