#!/usr/bin/env python3
"""Reads an exported file back the way other programs would and prints what it holds as JSON.

  read_export.py csv FILE   -- a spreadsheet file: UTF-8 with a byte order mark, read by the
                               csv module in strict mode; prints {"rows": [[cell, ...], ...]}
  read_export.py ics FILE   -- a calendar file: checks the content lines strictly (CR LF,
                               at most 75 octets, no split character, no byte order mark), then
                               parses it with the icalendar package; prints the calendar's
                               properties and its events

Any problem ends the program with status 1 and a sentence on stderr.
"""
import csv
import io
import json
import re
import sys

BOM = b"\xef\xbb\xbf"


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def read_csv(data):
    if not data.startswith(BOM):
        fail("the file does not begin with a UTF-8 byte order mark")
    try:
        text = data[len(BOM):].decode("utf-8", errors="strict")
    except UnicodeDecodeError as e:
        fail("not UTF-8: %s" % e)
    try:
        rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    except csv.Error as e:
        fail("the csv module refused the file: %s" % e)
    return {"rows": rows}


def check_content_lines(data):
    if data.startswith(BOM):
        fail("a calendar file must not begin with a byte order mark")
    if not data.endswith(b"\r\n"):
        fail("the last line is not ended by CR LF")
    physical = data[:-2].split(b"\r\n")
    logical = []
    for number, line in enumerate(physical, start=1):
        if b"\r" in line or b"\n" in line:
            fail("line %d holds a bare CR or LF" % number)
        if len(line) > 75:
            fail("line %d is %d octets long" % (number, len(line)))
        try:
            line.decode("utf-8", errors="strict")
        except UnicodeDecodeError:
            fail("line %d is cut inside a character" % number)
        if line.startswith(b" "):
            if not logical:
                fail("the file begins with a continuation line")
            logical[-1] += line[1:]
        else:
            logical.append(line)
    name = re.compile(rb"^[A-Z][A-Z0-9-]*(;[A-Z-]+=[^:;]+)*:")
    depth = []
    for line in logical:
        if not name.match(line):
            fail("not a content line: %r" % line[:40])
        if line.startswith(b"BEGIN:"):
            depth.append(line[6:])
        elif line.startswith(b"END:"):
            if not depth or depth.pop() != line[4:]:
                fail("END without its BEGIN: %r" % line)
    if depth:
        fail("components left open: %r" % depth)
    return [line.decode("utf-8") for line in logical]


def read_ics(data):
    lines = check_content_lines(data)
    import icalendar

    try:
        calendar = icalendar.Calendar.from_ical(data.decode("utf-8"))
    except Exception as e:  # the package raises several kinds
        fail("the icalendar package refused the file: %s" % e)
    if getattr(calendar, "errors", None):
        fail("the icalendar package found errors: %r" % calendar.errors)
    events = []
    for event in calendar.walk("VEVENT"):
        alarms = []
        for alarm in event.subcomponents:
            if alarm.name != "VALARM":
                continue
            alarms.append({
                "action": str(alarm.get("ACTION")),
                "trigger_days": alarm.decoded("TRIGGER").days,
                "description": str(alarm.get("DESCRIPTION")),
            })
        events.append({
            "uid": str(event.get("UID")),
            "dtstamp": event.decoded("DTSTAMP").strftime("%Y%m%dT%H%M%SZ"),
            "start": event.decoded("DTSTART").isoformat(),
            "end": event.decoded("DTEND").isoformat(),
            "summary": str(event.get("SUMMARY")),
            "description": str(event.get("DESCRIPTION")),
            "transp": str(event.get("TRANSP")),
            "alarms": alarms,
        })
    return {
        "lines": len(lines),
        "version": str(calendar.get("VERSION")),
        "prodid": str(calendar.get("PRODID")),
        "calscale": str(calendar.get("CALSCALE")),
        "method": str(calendar.get("METHOD")),
        "name": str(calendar.get("X-WR-CALNAME")),
        "events": events,
    }


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("csv", "ics"):
        fail(__doc__)
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    result = read_csv(data) if sys.argv[1] == "csv" else read_ics(data)
    json.dump(result, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
