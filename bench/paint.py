"""How quickly Paint fills, saves, loads and follows a brush, under software emulation."""

import time

import keys
from measure import Figure, booted

# Far busier than a drawing: 30,400 runs, and no row like the one above.
BUSY_PICTURE = "Velmar paint 1\n640 380\n" + "".join(
    " ".join(f"8:{(x * 7919 + y * 104729) % 0x1000000:06X}" for x in range(80)) + "\n" for y in range(380))


def millis_to_screen(machine, prepare, act):
    """From the input to its frame on the screen, which includes up to two ticks of waiting."""
    def once():
        prepare()
        machine.settle()
        before = time.monotonic()
        act()
        machine.settle()
        return 1000 * (time.monotonic() - before)

    return min(once() for _ in range(5))


def stroke_rate(machine, window):
    """Each move waits for the frame that takes it, so the timer's 100 frames a second are the limit."""
    points = [window.at(110 + 3 * step, 100 + 10 * abs(step % 60 - 30)) for step in range(200)]
    before = time.monotonic()
    machine.drag(*points)
    return len(points) / (time.monotonic() - before)


def figures():
    with booted(files={"settings": "welcome=no\n", "busy.paint": BUSY_PICTURE}) as machine:
        window = machine.launch("Paint")

        def time_of_press(x, y, *keys_before):
            def prepare():
                machine.move(*window.at(x, y))
                machine.press(*keys_before)

            return millis_to_screen(machine, prepare,
                                    lambda: machine.mailbox.post_pointer(*window.at(x, y), keys.BUTTONS["left"]))

        yield Figure("filling the whole picture", time_of_press(400, 200, "f", "ctrl+z"), "ms", at_most=100)
        yield Figure("loading a busy picture", time_of_press(300, 75, "ctrl+o"), "ms", at_most=100)
        machine.wait_for_text("Paint — busy.paint")
        yield Figure("saving it", time_of_press(380, 32), "ms", at_most=100)
        machine.wait_for_text("Saved busy.paint")
        machine.wait_for_no_text("Saved busy.paint")

        machine.click(*window.at(62, 468))
        machine.press("b")
        yield Figure("a stroke of the widest brush", max(stroke_rate(machine, window) for _ in range(3)), "frames/s",
                     at_least=60)
