"""The calculator on the booted desktop."""

QUIET_START = {"settings": "welcome=no\n"}


def test_a_paste_is_the_keys_that_it_names(boot):
    machine = boot(files=QUIET_START)
    window = machine.launch("Calculator")
    machine.mailbox.post_clipboard("5--3")
    machine.press("ctrl+v")
    # Pressed one by one, the second minus replaces the first.
    machine.wait_for_text("5–3", "HUGE", window.region)
    machine.press("enter")
    machine.wait_for_text("5–3 =", "UI", window.region)
    machine.wait_for_text("2", "HUGE", window.region)
