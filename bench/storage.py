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


# The disk holds 128 files, the most it can, and a program adds 873 that stay in memory before another renames 100, and
# a third renames them back.
MANY = {
    "settings": "welcome=no\n",
    "fill.rb": 'f = Velmar.files\n873.times { |n| f["memory %03d" % n] = "text #{n}" }\nsleep 0.05 while f.unsaved?\n'
               'puts "filled"\n',
    "move.rb": 'f = Velmar.files\n100.times { |n| f.rename("file-%03d" % n, "moved-%03d" % n) }\n',
    "back.rb": 'f = Velmar.files\n100.times { |n| f.rename("moved-%03d" % n, "file-%03d" % n) }\n',
    **{f"file-{number:03}": f"text {number}" for number in range(124)},
}


def fill_beyond_the_directory(machine):
    machine.type("run fill.rb\n")
    machine.wait_for_text("filled")
    # The first flush would have the host write out the image that was just made.
    machine.type("write file-123 flushed\n")
    machine.wait_for_files(lambda files: files.get("file-123") == b"flushed")
    # The fill leaves a notice for each file that the disk cannot hold. While that column of notices shifts up every
    # tick, each frame repaints it whatever the disk does, so the renames start once it has gone.
    machine.wait_for_no_text("is only in memory")


def longest_frame_while_renames_settle(machine, program, new, old):
    def settled():
        with open(machine.disk_path, "rb") as image:
            directory = image.read(3 * BLOCK)
        return f"{new}-099".encode() in directory and f"{old}-099".encode() not in directory

    machine.type(f"run {program}")
    waits = [timed(lambda: machine.press("enter"))]
    while not settled():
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
    for disk in DISKS:
        with booted(disk=disk, files=MANY) as machine:
            machine.launch("Terminal")
            fill_beyond_the_directory(machine)
            rounds = [("move.rb", "moved", "file"), ("back.rb", "file", "moved"), ("move.rb", "moved", "file")]
            longest = min(longest_frame_while_renames_settle(machine, *names) for names in rounds)
            yield Figure(f"longest frame while 100 renames of 1,000 files settle, {disk}", longest, "ms", at_most=30)
