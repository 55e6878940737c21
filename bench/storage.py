"""How long a full disk takes to mount, and whether saving holds up the desktop, under software emulation."""

import time

from machine import DISKS
from measure import Figure, booted, started
from volume import BLOCK

# Together they take every data block of a 64 MB volume.
FULL = {f"file {number}": bytes(1091 * BLOCK) for number in range(15)}


def mount_millis(disk):
    with started(disk=disk, files=FULL) as machine:
        return int(machine.wait_for_log(r"files: On disk, 0\.0 MB free, 15 files, (\d+) ms")[1])


def longest_frame_millis(machine, copy):
    """Seen from outside, as the wait for a frame to take an event. The timer alone makes that up to 10 ms."""
    def saved():
        with open(machine.disk_path, "rb") as image:
            return copy.encode() in image.read(3 * BLOCK)

    machine.type(f"cp large {copy}")
    waits = [timed(lambda: machine.press("enter"))]
    while not saved():
        waits.append(timed(machine.settle))
    return 1000 * max(*waits, timed(machine.settle))


def timed(action):
    before = time.monotonic()
    action()
    return time.monotonic() - before


def figures():
    for disk in DISKS:
        yield Figure(f"mounting and reading a full 64 MB volume, {disk}", mount_millis(disk), "ms")
    for disk in DISKS:
        with booted(disk=disk, files={"settings": "welcome=no\n", "large": "x" * 2**20}) as machine:
            machine.launch("Terminal")
            # The first flush would have the host write out the image that was just made.
            machine.type("write first flush\n")
            machine.wait_for_files(lambda files: "first" in files)
            longest = min(longest_frame_millis(machine, f"copy{run}") for run in range(3))
            yield Figure(f"the longest frame while 1 MB is saved, {disk}", longest, "ms", at_most=30)
