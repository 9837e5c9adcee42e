"""A private desktop with the Orca screen reader, for walking PELD by keys and checking
what Orca says.

    from orca_desktop import OrcaDesktop, Skip

    with OrcaDesktop(peld="build/src/peld", home="/tmp/some-home") as desk:
        desk.expect(r"Create a password")          # waits until Orca has said it
        desk.key("Tab")                            # xdotool key names, one or several
        desk.type("secret")                        # typed key by key
        desk.expect(r"Confirm password", after=desk.mark())
        said = desk.said_since(mark)               # what Orca said since a mark
        desk.move_to(r"Add vehicle push button")   # Tab until the keyboard is there, heard
        desk.type_in("Ford")                       # typed, in the field, echoed

Everything runs in its own world: Xvfb on a free display, a D-Bus session bus, the
accessibility bus, openbox, a speech-dispatcher whose only voice appends each utterance
to a file, Orca with its own settings folder, and a listener on the accessibility bus
(bus_events.py) that records where the keyboard goes and what fields hold. Steps wait on
those events and on what Orca says, never on time; each wait has a limit, and a miss fails
with what Orca said. The one wait on time is quiet(), before a check that Orca said
something no more than once, or not at all: nothing on the bus tells that Orca has nothing
more to say.

Several walks share one desktop and one Orca (run_walks): each gets PELD started afresh
over a home of its own (start_peld), as end-to-end suites of desktop applications share a
session.

A run needs the Debian packages xvfb xdotool openbox dbus-x11 at-spi2-core orca
speech-dispatcher (the test command installs them): a missing one fails the walk. Orca
starts only once per Unix user: when another Orca of this user runs (someone's own screen
reader), OrcaDesktop raises Skip with the reason; under CI (CI=true) that fails the run
instead, since a walk that never ran must not pass.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

TOOLS = ("Xvfb", "xdotool", "openbox", "dbus-launch", "orca", "speech-dispatcher")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Orca's key for "Where Am I": it says the control with the keyboard, without moving it.
WHERE_AM_I = "KP_Enter"
BUS_EVENTS = Path(__file__).resolve().parent / "bus_events.py"
# Roles Orca says after a control's name when the keyboard lands on it.
SPOKEN_ROLES = {"push button", "page tab", "check box", "combo box", "text", "password text", "radio button",
                "toggle button", "spin button", "menu item"}


class Skip(Exception):
    """The run cannot happen on this machine (a tool missing, another Orca running)."""


class NotSaid(AssertionError):
    """Orca did not say what was waited for."""


def free_display(first=None, count=100):
    """A display number no X server holds, from PELD_TEST_DISPLAY (or 140) upwards."""
    start = int(first if first is not None else os.environ.get("PELD_TEST_DISPLAY", "140"))
    for n in range(start, start + count):
        if not Path("/tmp/.X%d-lock" % n).exists() and not Path("/tmp/.X11-unix/X%d" % n).exists():
            yield n


class OrcaDesktop:
    def __init__(self, peld, home, size="1400x900", env=None, args=(), pace=None, start_app=True):
        self.peld, self.home, self.size = str(peld), str(home), size
        # pace: seconds per character the voice takes, as a real one does; an utterance
        # then reaches heard() only when nothing cut it off before its end.
        self.pace = pace
        self.extra_env, self.args, self.start_app = dict(env or {}), list(args), start_app
        self.procs, self.groups, self.dbus_pid, self.app = [], [], 0, None
        self.dir = Path(tempfile.mkdtemp(prefix="peld-orca."))
        self.spoken = self.dir / "spoken.log"
        self.spoken.touch()
        self.heard_log = self.dir / "heard.log"
        self.heard_log.touch()
        self.events_log = self.dir / "events.log"
        self.events_log.touch()
        self._events, self._events_read = [], 0
        self.pace_file = self.dir / "pace"
        self.pace_file.write_text("%f" % (pace or 0))
        self.display = None
        self.app_log = "peld"

    # ---- starting and stopping ------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        missing = [t for t in TOOLS if not shutil.which(t)]
        if not Path(BUS_LAUNCHER).exists():
            missing.append("at-spi2-core")
        if missing:
            raise RuntimeError("missing %s (scripts/install-deps.sh installs them)" % ", ".join(missing))
        if self._other_orca():
            raise Skip("another Orca of this user is running; Orca runs once per user")
        self._start_x()
        env = dict(os.environ, DISPLAY=self.display)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        out = subprocess.run(["dbus-launch", "--sh-syntax"], capture_output=True, text=True, env=env).stdout
        for k in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SESSION_BUS_PID"):
            m = re.search(k + r"='?([^';\n]*)'?;", out)
            if m:
                env[k] = m.group(1)
        if "DBUS_SESSION_BUS_ADDRESS" not in env:
            raise RuntimeError("dbus-launch gave no session bus: %s" % out)
        self.dbus_pid = int(env.get("DBUS_SESSION_BUS_PID", "0") or 0)
        env["XDG_RUNTIME_DIR"] = str(self.dir)
        # Orca's settings and caches stay here, whoever runs it (root in CI included).
        for var, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache")):
            (self.dir / sub).mkdir()
            env[var] = str(self.dir / sub)
        env["SPEECHD_ADDRESS"] = "unix_socket:%s" % (self.dir / "speechd.sock")
        env["NO_AT_BRIDGE"] = "0"
        env["GTK_MODULES"] = "gail:atk-bridge"
        self.env = env
        self._popen([BUS_LAUNCHER, "--launch-immediately"], group=True, log="atspi")
        self._wait_for(lambda: self._bus_address() is not None, 10, "the accessibility bus")
        if shutil.which("gsettings"):
            subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._start_bus_events()
        self._popen(["openbox"], log="openbox")
        self._start_speech()
        orca_prefs = self.dir / "orca"
        orca_prefs.mkdir()
        debug = ["--debug-file", str(self.dir / "orca-debug.log")] if os.environ.get("PELD_ORCA_DEBUG") == "1" else []
        self._popen(["orca", "--user-prefs", str(orca_prefs)] + debug, group=True, log="orca")
        self.expect(r"Screen reader on", timeout=40, what="Orca starting")
        if self.start_app:
            self.start_peld(pace=self.pace)

    def start_peld(self, home=None, env=None, args=None, pace=None, log="peld"):
        """Starts PELD (again: the one running is ended first) over `home`, with more
        environment `env`, arguments `args` and a voice of `pace`; the marks start after
        what was said before."""
        self.stop_peld()
        if home is not None:
            self.home = str(home)
        if env is not None:
            self.extra_env = dict(env)
        if args is not None:
            self.args = list(args)
        self.pace = pace
        self.pace_file.write_text("%f" % (pace or 0))
        self.app_log = log
        self._last = self.mark()
        self._events_from = self.event_mark()
        env = dict(self.env, PELD_HOME=self.home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
        env.update(self.extra_env)
        # Under AddressSanitizer: the X keyboard library hands strndup a buffer without a
        # closing nul, which strict string checks report although strndup stops at its bound.
        if "strict_string_checks=1" in env.get("ASAN_OPTIONS", ""):
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("strict_string_checks=1", "strict_string_checks=0")
        self.app = self._popen([self.peld] + self.args, group=True, log=log, env=env)

    def stop_peld(self):
        """Ends the PELD started last, with everything it started."""
        app, self.app = self.app, None
        if app is None:
            return
        for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(app.pid, sig)
            except OSError:
                pass
            try:
                app.wait(wait)
                break
            except subprocess.TimeoutExpired:
                continue
        if app in self.procs:
            self.procs.remove(app)
        if app.pid in self.groups:
            self.groups.remove(app.pid)

    def close(self):
        for g in self.groups:
            try:
                os.killpg(g, signal.SIGTERM)
            except OSError:
                pass
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(3)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        for g in self.groups:
            try:
                os.killpg(g, signal.SIGKILL)
            except OSError:
                pass
        if self.dbus_pid:
            try:
                os.kill(self.dbus_pid, signal.SIGTERM)
            except OSError:
                pass
        self.procs, self.groups, self.dbus_pid = [], [], 0
        if os.environ.get("PELD_ORCA_KEEP") != "1":
            shutil.rmtree(self.dir, ignore_errors=True)

    # ---- driving ---------------------------------------------------------------------------

    def key(self, *keys):
        """Presses xdotool key names in turn ("Tab", "shift+Tab", "Return", "ctrl+a")."""
        self._alive()
        self._xdo("key", "--delay", "120", *keys)

    def type(self, text):
        """Types text key by key into whatever has the keyboard."""
        self._alive()
        self._xdo("type", "--delay", "40", "--", text)

    def shot(self, path):
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=False)

    # ---- hearing ---------------------------------------------------------------------------

    def lines(self):
        return [l.strip() for l in self.spoken.read_text(errors="replace").splitlines() if l.strip()]

    def heard(self):
        """With a paced voice: the utterances spoken to their end, in order."""
        return [l.strip() for l in self.heard_log.read_text(errors="replace").splitlines() if l.strip()]

    def mark(self):
        """A point in the speech; said_since, expect and quiet take one."""
        return len(self.lines())

    def said_since(self, mark):
        return " | ".join(self.lines()[mark:])

    def expect(self, pattern, after=None, timeout=15, what=None):
        """Waits until Orca has said something matching pattern (a regex, case-insensitive)
        since `after` (a mark; default: the last mark taken by expect/quiet or the start).
        Returns the mark just past the matching utterance. Fails with what was said."""
        start = self._last if after is None else after
        rx = re.compile(pattern, re.I)
        end = time.monotonic() + timeout
        while True:
            got = self.lines()
            for i in range(start, len(got)):
                if rx.search(got[i]):
                    self._last = i + 1
                    return i + 1
            # one utterance may be split across lines: try them joined too
            if rx.search(" | ".join(got[start:])):
                self._last = len(got)
                return len(got)
            if time.monotonic() > end:
                raise NotSaid("waited for /%s/ (%s); Orca said: %s" % (
                    pattern, what or "speech", " | ".join(got[start:]) or "(nothing)"))
            self._alive()
            time.sleep(0.05)

    def expect_landing(self, context, name, after, window=r"^PELD\.$", timeout=20, what=None):
        """Waits for Orca to say `name`, the control the keyboard lands on once a dialog has
        closed, with `context` (the list around it) before it. Orca leaves the context out
        when the closing dialog took its focus with it and it never heard the main window
        come back: that is taken only when Orca said no `window` since `after`."""
        end = self.expect(name, after=after, timeout=timeout, what=what)
        lines = self.lines()[after:end]
        said = " | ".join(lines)
        if re.search(r"%s\W+(?:%s)" % (context, name), said, re.I):
            return end
        if any(re.search(window, line, re.I) for line in lines):
            raise NotSaid("heard /%s/ without /%s/ (%s); Orca said: %s" % (name, context, what or "speech", said))
        return end

    def step(self, keys=(), text=None, expect=None, timeout=15, what=None):
        """Presses keys (and types text), then waits for expect; returns what was said."""
        m = self.mark()
        if keys:
            self.key(*([keys] if isinstance(keys, str) else keys))
        if text is not None:
            self.type(text)
        if expect:
            self.expect(expect, after=m, timeout=timeout, what=what)
        return self.said_since(m)

    def where_am_i(self, expect, timeout=15, what=None):
        """Asks Orca where the keyboard is (its Where Am I key, which leaves the keyboard
        where it is) and waits for the answer matching expect: what Orca says after its
        echo of the key. A control said just before, still on its way, is not taken for
        the answer, so the next key is not pressed while Orca is still answering (a key
        PELD passes to Orca while Orca is busy may never come back from it)."""
        m = self.mark()
        self.key(WHERE_AM_I)
        echo = self.expect(r"^return$", after=m, timeout=timeout, what="Orca's echo of its Where Am I key")
        self.expect(expect, after=echo, timeout=timeout, what=what)
        return self.said_since(m)

    def type_in(self, text):
        """Types text into the field with the keyboard, then waits until the field holds it
        (the bus's text changes) and Orca has caught up with the keys: Control, which does
        nothing in a field, is pressed last, and Orca takes keys in order, so once it says
        that one the echoes of the text are behind it. (An echo still on its way would be
        said over what Orca says for the next key; Orca leaves out the echo of a key when
        the next one is already there, so the echoes themselves cannot be counted.)"""
        e = self.event_mark()
        self.type(text)

        def holds():
            return sum(len(ev.get("data", "")) for ev in self.events(e)
                       if ev["type"] == "object:text-changed:insert") >= len(text)
        self._until(holds, 15, lambda: "the field to hold %r; the bus said: %s" % (text, self._changes(e)))
        self.step("Control_L", expect=r"^left control$", what="Orca's echo of the keys after %r" % text)

    def move_to(self, pattern, key="Tab", most=20):
        """Presses key until the keyboard is on the control Orca says as pattern. After each
        press it waits for the bus to tell where the keyboard went, then for Orca to say
        that control's name and role; the control is the one sought when what Orca said
        since the press matches pattern."""
        rx, where = re.compile(pattern, re.I), None
        for _ in range(most):
            m, e = self.mark(), self.event_mark()
            self.key(key)
            where = self._said_of_focus(e, m, key)
            if rx.search(self.said_since(m)):
                self.expect(pattern, after=m, timeout=0)
                return
        raise NotSaid("%s never reached /%s/; the keyboard ended on %s" % (key, pattern, _control(where)))

    def heard_focus(self, events_from, said_from, what="the keys"):
        """Waits for the keyboard to have moved since an event mark, and for Orca to say,
        since a mark, the control it went to last. Returns that control (bus_events.py)."""
        return self._said_of_focus(events_from, said_from, what)

    # ---- the accessibility bus -------------------------------------------------------------

    def events(self, since=0):
        """What the bus listener recorded since an event mark, as dicts (bus_events.py)."""
        with open(self.events_log, "rb") as f:
            f.seek(self._events_read)
            new = f.read()
        whole = new[:new.rfind(b"\n") + 1]
        self._events_read += len(whole)
        self._events += [json.loads(line) for line in whole.decode("utf-8", "replace").splitlines()]
        return self._events[since:]

    def event_mark(self):
        return len(self.events())

    def focused(self, since=None):
        """The control the keyboard went to last (since an event mark; by default since PELD
        started), or None."""
        moves = [ev for ev in self.events(self._events_from if since is None else since)
                 if ev["type"] == "object:state-changed:focused" and ev["d1"] == 1]
        return moves[-1] if moves else None

    def never_focused(self, pattern, since):
        """Fails when the keyboard went, since an event mark, to a control whose name and
        role match pattern."""
        rx = re.compile(pattern, re.I)
        bad = [_control(ev) for ev in self.events(since)
               if ev["type"] == "object:state-changed:focused" and ev["d1"] == 1 and rx.search(_control(ev))]
        if bad:
            raise AssertionError("the keyboard went where it must not (/%s/): %s" % (pattern, ", ".join(bad)))

    def never_said(self, pattern, since=0):
        """Fails when anything said since `since` matches pattern."""
        rx = re.compile(pattern, re.I)
        bad = [l for l in self.lines()[since:] if rx.search(l)]
        if bad:
            raise AssertionError("Orca said what it must not (/%s/): %s" % (pattern, " | ".join(bad)))

    def quiet(self, settle=1.0, timeout=10):
        """Waits until Orca has said nothing for `settle` seconds: the one wait on time, for
        a check that something was said no more than once or not at all (nothing tells that
        Orca has no more to say), where Orca's own timing is what a walk checks, and between
        two walks of a session, so that what Orca still says of the PELD just ended is not
        taken for the next one's. No step depends on it."""
        end, last, since = time.monotonic() + timeout, self.mark(), time.monotonic()
        while time.monotonic() < end:
            now = self.mark()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= settle:
                break
            time.sleep(0.05)
        self._last = self.mark()
        return self._last

    # ---- inner parts -----------------------------------------------------------------------

    _last = 0
    _events_from = 0

    def _popen(self, args, group=False, log="x", env=None):
        out = open(self.dir / (log + ".log"), "ab")
        p = subprocess.Popen(args, env=env or self.env, stdout=out, stderr=out, stdin=subprocess.DEVNULL,
                             start_new_session=group)
        out.close()
        self.procs.append(p)
        if group:
            self.groups.append(p.pid)
        return p

    def _start_x(self):
        for n in free_display():
            display = ":%d" % n
            p = subprocess.Popen(["Xvfb", display, "-screen", "0", self.size + "x24", "-nolisten", "tcp"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            end = time.monotonic() + 10
            while time.monotonic() < end and p.poll() is None and not Path("/tmp/.X11-unix/X%d" % n).exists():
                time.sleep(0.05)
            if p.poll() is None and Path("/tmp/.X11-unix/X%d" % n).exists():
                self.procs.append(p)
                self.groups.append(p.pid)
                self.display = display
                return
            if p.poll() is None:
                p.kill()
        raise RuntimeError("no free X display")

    def _said_of_focus(self, events_from, said_from, key):
        """Waits for the keyboard to move (since an event mark), then for Orca to say the
        control it is on last, by its name and spoken role. Returns that control."""
        def said():
            where = self.focused(events_from)
            return where is not None and re.search(_heard_as(where), self.said_since(said_from), re.I)

        def missing():
            where = self.focused(events_from)
            if where is None:
                return "%s to move the keyboard from %s" % (key, _control(self.focused()))
            return "Orca to say %s, where the keyboard went; Orca said: %s" % (
                _control(where), self.said_since(said_from) or "(nothing)")
        self._until(said, 15, missing)
        return self.focused(events_from)

    def _changes(self, since):
        return " | ".join("%s %r" % (ev["type"].split(":")[-1], ev.get("data", ""))
                          for ev in self.events(since) if ev["type"].startswith("object:text-changed")) or "nothing"

    def _until(self, ready, timeout, what, error=NotSaid):
        end = time.monotonic() + timeout
        while not ready():
            if time.monotonic() > end:
                raise error("waited for %s" % what())
            self._alive()
            time.sleep(0.05)

    def _start_bus_events(self):
        # Under the Python Orca runs on, which has the AT-SPI bindings.
        with open(shutil.which("orca"), encoding="utf-8", errors="replace") as f:
            first = f.readline()
        python = first[2:].strip().split()[0] if first.startswith("#!") else "python3"
        self._popen([python, str(BUS_EVENTS), str(self.events_log)], log="bus-events")
        self._wait_for(lambda: self.events_log.stat().st_size > 0, 10, "the accessibility bus listener")

    def _start_speech(self):
        conf = self.dir / "spd"
        shutil.copytree("/etc/speech-dispatcher", conf)
        # $DATA is the utterance, already quoted by speech-dispatcher for the shell. A paced
        # voice writes it when it starts, takes its time and writes it again at its end; a
        # cancel (Orca's on a key or a move of the focus) ends it before.
        voice = self.dir / "voice.sh"
        # The pace is read at each utterance, so the walks of one session each have theirs.
        voice.write_text('printf \'%%s\\n\' "$1" >> %s\n' % self.spoken +
                         'pace=$(cat %s)\n'
                         'if awk -v p="$pace" \'BEGIN { exit !(p > 0) }\'; then\n'
                         '  sleep "$(awk -v n=${#1} -v p="$pace" \'BEGIN { printf "%%.2f", n * p }\')"\n'
                         '  printf \'%%s\\n\' "$1" >> %s\n'
                         'fi\n' % (self.pace_file, self.heard_log))
        (conf / "modules" / "logger.conf").write_text(
            'GenericExecuteSynth "sh %s \\\'$DATA\\\'"\n'
            'GenericCmdDependency "sh"\nAddVoice "en" "MALE1" "en"\nDefaultVoice "en"\n' % voice)
        main = conf / "speechd.conf"
        text = re.sub(r"(?m)^\s*(AddModule|DefaultModule|AudioOutputMethod).*$", "", main.read_text())
        main.write_text(text + '\nAddModule "logger" "sd_generic" "logger.conf"\nDefaultModule logger\n'
                        'AudioOutputMethod "libao"\n')
        sock = self.dir / "speechd.sock"
        self._popen(["speech-dispatcher", "-s", "-C", str(conf), "-c", "unix_socket", "-S", str(sock),
                     "-t", "0", "-P", str(self.dir / "spd.pid"), "-L", str(self.dir)], log="spd")
        self._wait_for(sock.exists, 10, "speech-dispatcher")

    def _bus_address(self):
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, text=True)
        return r.stdout if r.returncode == 0 and "unix:" in r.stdout else None

    def _wait_for(self, ready, timeout, what):
        self._until(ready, timeout, lambda: "%s to start; logs in %s" % (what, self.dir), RuntimeError)

    def _other_orca(self):
        for proc in Path("/proc").iterdir():
            try:
                if proc.name.isdigit() and proc.stat().st_uid == os.getuid() \
                        and (proc / "comm").read_text().strip() == "orca":
                    return True
            except OSError:
                continue
        return False

    def _alive(self):
        if self.app is not None and self.app.poll() is not None:
            log = (self.dir / (self.app_log + ".log")).read_text(errors="replace")[-2000:]
            raise AssertionError("PELD ended (code %s); its output: %s" % (self.app.returncode, log))

    def _xdo(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)


def _control(event):
    return "%s %s" % (event.get("name") or "(no name)", event.get("role", "")) if event else "nothing"


def _heard_as(event):
    """A pattern for how Orca says a control it lands on: the first words of its name in
    order (Orca may say punctuation as words between them), then its role where Orca says
    one."""
    words = re.findall(r"[^\W_]+", event.get("name") or "")
    between = r"\W+(?:\w+\W+){0,4}?"
    said = between.join(re.escape(w) for w in words[:6])
    role = event.get("role", "")
    if role in SPOKEN_ROLES:
        spoken = r"\W+".join(re.escape(w) for w in role.split())
        said = spoken if not said else said + (between if len(words) <= 6 else ".*?") + spoken
    return said or r"\w"


def under_ci():
    return os.environ.get("CI", "").lower() == "true"


def run_walk(walk, argv, usage="", walked=None, **desktop):
    """The main of a walk script: `walk(desk)` under Orca over PELD at argv[1], in a fresh
    PELD_HOME (`desktop`: more arguments of OrcaDesktop, such as pace). Returns the exit code: 0 walked, 77 skipped
    (1 under CI), 2 wrong use; a failed walk raises, leaving failed.png of the screen in the log folder kept by
    PELD_ORCA_KEEP=1."""
    if len(argv) != 2:
        print(usage)
        return 2
    with tempfile.TemporaryDirectory(prefix="peld-home.") as home:
        try:
            with OrcaDesktop(peld=argv[1], home=home, **desktop) as desk:
                try:
                    walk(desk)
                except AssertionError:
                    desk.shot(desk.dir / "failed.png")
                    raise
        except Skip as why:
            print("skipped: %s" % why)
            return 1 if under_ci() else 77
    if walked:
        print("walked: %s" % walked)
    return 0


def run_walks(walks, peld, keep_going=True):
    """Several walks in one desktop and one Orca: `walks` is a list of (name, walk, options),
    options holding what a walk's own run_walk would take (pace, env, args). Each walk gets
    PELD started afresh over a new PELD_HOME. A failed walk is reported (its screen in
    failed-<name>.png) and the next one goes on. Returns the exit code: 0 all walked, 1 a
    walk failed (or, under CI, the session could not start), 77 skipped."""
    failed = []
    try:
        with OrcaDesktop(peld=peld, home=tempfile.gettempdir(), start_app=False) as desk:
            for name, walk, options in walks:
                started = time.monotonic()
                with tempfile.TemporaryDirectory(prefix="peld-home.") as home:
                    try:
                        desk.start_peld(home=home, env=options.get("env", {}), args=options.get("args", ()),
                                        pace=options.get("pace"), log="peld-" + name)
                        walk(desk)
                        print("walked %s (%.0f s)" % (name, time.monotonic() - started), flush=True)
                    except (AssertionError, RuntimeError) as why:
                        desk.shot(desk.dir / ("failed-%s.png" % name))
                        print("FAILED %s (%.0f s): %s" % (name, time.monotonic() - started, why), flush=True)
                        failed.append(name)
                        if not keep_going:
                            break
                    finally:
                        desk.stop_peld()
                        desk.quiet(settle=0.5, timeout=5)
            if failed and os.environ.get("PELD_ORCA_KEEP") == "1":
                print("logs kept in %s" % desk.dir)
    except Skip as why:
        print("skipped: %s" % why)
        return 1 if under_ci() else 77
    if failed:
        print("failed walks: %s" % ", ".join(failed))
        return 1
    return 0
