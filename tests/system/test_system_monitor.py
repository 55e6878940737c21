"""The system monitor on the booted desktop: its load under either timer, ending tasks, and what it lists."""

import pytest

from screen_text import find_text

QUIET_START = {"settings": "welcome=no\n"}
# Where the "CPU busy" card writes its figure, in a window of the first size.
BUSY_FIGURE = (217, 36, 150, 40)
SIDE_PANEL = (386, 274, 358, 258)
DEVICE_ROWS_TOP, DEVICE_ROW_H = 314, 24


def busy_percent(machine, window):
    """The figure of the "CPU busy" card, or None while none can be read."""
    x, y, width, height = BUSY_FIGURE
    picture = machine.screenshot()
    for percent in range(100, -1, -1):
        places = find_text(picture, f"{percent}%", "TITLE", (window.x + x - 2, window.y + y, width, height))
        if any(abs(left - window.x - x) <= 2 for left, _, _, _ in places):
            return percent
    return None


def wait_for_busy(machine, window, condition, what):
    """Samples come about twice a second; three readings in a row must agree, as one may still span the change."""
    readings = []

    def agreed():
        readings.append(busy_percent(machine, window))
        recent = readings[-3:]
        return len(recent) == 3 and all(value is not None and condition(value) for value in recent)

    machine.wait_until(agreed, what, 0.3)


def open_monitor(boot, append):
    machine = boot(files=QUIET_START, append=append)
    return machine, machine.launch("System Monitor")


@pytest.mark.parametrize("append, timer", [("", "timer: local APIC"), ("timer=pit", "timer: PIT, 100 Hz")])
def test_busy_is_the_time_not_halted_whoever_spends_it(boot, append, timer):
    machine, monitor = open_monitor(boot, append)
    assert timer in machine.log
    wait_for_busy(machine, monitor, lambda busy: busy <= 30, "a low reading while idle")

    # Started after the monitor, so it steps between the monitor's probe and the halt.
    terminal = machine.launch("Terminal")
    machine.wait_for_text("Type help, or irb", "MONO", region=terminal.region)
    machine.type("irb\n")
    machine.wait_for_text("Terminal — irb")
    machine.type("spawn('spinner') { loop {} }\n")
    machine.settle()
    machine.press("alt+tab")
    wait_for_busy(machine, monitor, lambda busy: busy >= 90, "a reading near 100% while Ruby spins")

    # The newest task is the last row.
    machine.press(*["down"] * 8, "delete")
    machine.wait_for_text("Ended spinner")
    wait_for_busy(machine, monitor, lambda busy: busy <= 30, "a low reading once the spinner has ended")

    # Without its probe the monitor could find no halted time at all, and would read 100%. The first press
    # selects the first row: the desktop, then the disk, then the probe.
    machine.press("down", "down", "down", "delete")
    machine.wait_for_text("Ended monitor probe")
    wait_for_busy(machine, monitor, lambda busy: busy <= 30, "a low reading with a new probe")
    machine.wait_for_text("monitor probe", "UI", region=monitor.region)


def test_the_devices_and_the_log_are_those_of_the_machine_and_its_serial_port(boot):
    machine, monitor = open_monitor(boot, "")
    panel = (monitor.x + SIDE_PANEL[0], monitor.y + SIDE_PANEL[1], *SIDE_PANEL[2:])
    devices = sorted(f"{d['bus']:02x}:{d['slot']:02x}.{d['function']}  {d['id']['vendor']:04x}:{d['id']['device']:04x}"
                     for d in machine.pci_devices())
    picture = machine.screenshot()
    rows = [find_text(picture, device, "SMALL", panel) for device in devices]
    assert all(len(places) == 1 for places in rows), dict(zip(devices, rows))
    tops = [places[0][1] for places in rows]
    assert [(top - tops[0]) // DEVICE_ROW_H for top in tops] == list(range(len(devices)))
    assert DEVICE_ROWS_TOP <= tops[0] - monitor.y < DEVICE_ROWS_TOP + DEVICE_ROW_H
    assert find_text(picture, "Intel 440FX host bridge", "UI", panel)

    # The log may gain a line between the frame that shows it and the test's reading of it, so the two must meet.
    def newest_lines_shown():
        newest = [line for line in machine.marked_log.splitlines() if line.strip()][-4:]
        picture = machine.screenshot()
        shown = [find_text(picture, line[:40].rstrip(), "SMALL", panel) for line in newest]
        return all(shown) and shown

    machine.press("tab")
    shown = machine.wait_until(newest_lines_shown, "the newest lines of the log in the panel")
    assert [places[-1][1] for places in shown] == sorted(places[-1][1] for places in shown)
