"""How soon the desktop is up, how smoothly a window drags and how little memory it takes, under software emulation."""

import getpass
import os
import re
import subprocess
import tempfile
import time
from pathlib import Path

import keys
from machine import BUILD
from measure import Figure, booted, millis_until

CACHE = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "velmar" / "linux"
INIT = '#include <unistd.h>\nint main(void) { write(1, "init is running\\n", 16); pause(); }\n'
PAGE_BYTES = 4096
QUIET_START = {"settings": "welcome=no\n"}


def cloud_kernel():
    """Debian's kernel for virtual machines, unpacked into the cache and never installed."""
    if not list(CACHE.glob("boot/vmlinuz-*")):
        depends = subprocess.check_output(["apt-cache", "depends", "linux-image-cloud-amd64"], text=True)
        package = re.search(r"Depends: (\S+)", depends)[1]
        CACHE.mkdir(parents=True, exist_ok=True)
        subprocess.run(["apt-get", "-qq", "-o", f"APT::Sandbox::User={getpass.getuser()}", "download", package],
                       cwd=CACHE, check=True)
        subprocess.run("dpkg-deb --fsys-tarfile ./*.deb | tar -x ./boot && rm ./*.deb",
                       shell=True, cwd=CACHE, check=True)
    return next(CACHE.glob("boot/vmlinuz-*"))


def make_initramfs(folder):
    """An archive in cpio's "newc" format that holds nothing but an init, which says that it runs."""
    def entry(name, mode, data):
        fields = [1, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0]
        head = ("070701" + "".join(f"{field:08x}" for field in fields) + name + "\0").encode()
        return b"".join(part + bytes(-len(part) % 4) for part in (head, data))

    init, archive = folder / "init", folder / "initramfs"
    subprocess.run(["gcc", "-static", "-s", "-w", "-xc", "-", "-o", init], input=INIT, text=True, check=True)
    archive.write_bytes(entry("init", 0o100755, init.read_bytes()) + entry("TRAILER!!!", 0, b""))
    return archive


def start_up():
    with tempfile.TemporaryDirectory() as folder:
        linux = ["-kernel", cloud_kernel(), "-initrd", make_initramfs(Path(folder)), "-append", "console=ttyS0 quiet"]
        runs = [(millis_until("Velmar: first frame"), millis_until("init is running", extra=linux)) for _ in range(3)]
    ours, theirs = map(min, zip(*runs))
    return Figure("from starting QEMU to the first frame", ours, "ms",
                  peer="Linux to its init", peer_value=theirs, at_most=0.4)


def drag_rate(machine, window):
    """Each move waits for the frame that takes it, so the timer's 100 frames a second are the limit."""
    x, y = window.at(300, -10)
    steps = [*range(-100, 100, 4), *range(100, -100, -4)] * 2
    machine.mailbox.post_pointer(x, y, keys.BUTTONS["left"])
    before = time.monotonic()
    for step in steps:
        machine.mailbox.post_pointer(x + step, y + step // 4, keys.BUTTONS["left"])
    took = time.monotonic() - before
    machine.mailbox.post_pointer(x, y, keys.BUTTONS["left"])
    machine.move(x, y)
    return len(steps) / took


def megabytes_in_use(machine):
    """Read from outside, because any window that could tell would count too. The allocator ends with its page count."""
    symbols = subprocess.check_output(["nm", "--print-size", BUILD / "image" / "bin" / "velmar"], text=True)
    address, size = (int(field, 16) for field in re.search(r"^(\w+) (\w+) \w page_allocator$", symbols, re.M).groups())
    return int.from_bytes(machine.read_memory(address + size - 8, 8), "little") * PAGE_BYTES / 2**20


def figures():
    yield start_up()
    with booted(files=QUIET_START) as machine:
        machine.settle()
        yield Figure("memory in use on the empty desktop", megabytes_in_use(machine), "MB", at_most=32)
        terminal = machine.launch("Terminal")
        rate = max(drag_rate(machine, terminal) for _ in range(3))
        yield Figure("dragging a window of 720 x 474", rate, "frames/s", at_least=60)
