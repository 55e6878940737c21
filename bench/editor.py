"""How quickly the code editor answers a key, and how long a flood of output holds up a frame, under emulation."""

import statistics
import time

from host_mailbox import FRAME_BYTES
from measure import Figure, booted
from terminal import Terminal

LINE = b'  total += price(item, "each") * 12 # a line of ordinary length\n'
FLOOD = b"100_000.times { |i| puts \"line #{i}\" }\nSerial.log('flood over')"
FILES = {"50.rb": LINE * 50, "5000.rb": LINE * 5000, "flood.rb": FLOOD}
ROW_BYTES = 1280 * 4


def edit(machine, name):
    machine.type(f"edit {name}\n")
    machine.wait_for_text(f"Code — {name}")


def key_milliseconds(machine):
    """From sending a key, so with the wait for the next frame, until the new column number is on the screen."""
    machine.press("ctrl+end")
    x, y, _, height = machine.wait_for_text(", Col 1")
    address = machine.mailbox.base - FRAME_BYTES + (y + height // 2) * ROW_BYTES + 4 * x

    def one_key(character):
        before = machine.read_memory(address, 4 * 60)
        started = time.monotonic()
        machine.type(character)
        machine.wait_until(lambda: machine.read_memory(address, 4 * 60) != before, "the key to show", 0)
        return 1000 * (time.monotonic() - started)

    return statistics.median(map(one_key, "one two three four five six seven"))


def longest_frame_milliseconds(machine):
    """Every frame reads the mailbox, so an empty message comes back once a frame."""
    floods = machine.log.count("flood over")
    longest = 0
    while machine.log.count("flood over") == floods:
        started = time.monotonic()
        machine.settle()
        longest = max(longest, time.monotonic() - started)
    return 1000 * longest


def figures():
    with booted(files=FILES) as machine:
        terminal = Terminal(machine)
        for lines in (50, 5000):
            edit(machine, f"{lines}.rb")
            yield Figure(f"a key in a file of {lines} lines", key_milliseconds(machine), "ms", at_most=20)
            machine.press("ctrl+w")

        terminal.start("run flood.rb")
        yield Figure("longest frame, terminal printing 100,000 lines", longest_frame_milliseconds(machine), "ms",
                     at_most=100)
        edit(machine, "flood.rb")
        machine.press("f5")
        yield Figure("longest frame, editor printing 100,000 lines", longest_frame_milliseconds(machine), "ms",
                     at_most=100)
