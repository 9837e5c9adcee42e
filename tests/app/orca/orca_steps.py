"""Steps several walks take: getting past the first screen."""

def create_first_password(desk, password):
    """From the first screen to the vehicle list, creating the password by keys."""
    desk.expect(r"Create a password", timeout=40, what="the first screen's title")
    desk.step(text=password)
    desk.step("Tab", expect=r"Confirm password")
    desk.step(text=password)
    desk.step("Return", expect=r"notification Vehicles", timeout=30, what="the first screen after the password")

