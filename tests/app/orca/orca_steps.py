"""Steps several walks take: getting past the first screen, and typing that Orca has finished echoing."""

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
