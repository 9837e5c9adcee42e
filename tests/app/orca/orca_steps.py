"""Steps several walks take: reaching a control by keys, and getting past the first screen."""
from orca_desktop import NotSaid


def move_to(desk, pattern, key="Tab", most=12, what=None):
    """Presses key until Orca says something matching pattern."""
    for _ in range(most):
        try:
            desk.step(key, expect=pattern, timeout=2)
            return
        except NotSaid:
            continue
    desk.expect(pattern, timeout=1, what=what or "%s to /%s/" % (key, pattern))


def create_first_password(desk, password):
    """From the first screen to the vehicle list, creating the password by keys."""
    desk.expect(r"Create a password", timeout=40, what="the first screen's title")
    desk.step(text=password)
    desk.step("Tab", expect=r"Confirm password")
    desk.step(text=password)
    desk.step("Return", expect=r"notification Vehicles", timeout=30, what="the first screen after the password")


def type_in(desk, text):
    """Types text, then lets Orca finish echoing it: an echo still queued would cut off
    what Orca says for the next key."""
    desk.type(text)
    desk.quiet()
