"""A PC in QEMU that runs the image, seen and worked from the outside."""

import contextlib
import json
import os
import re
import socket
import subprocess
import time
from pathlib import Path

from PIL import Image

import keys
from desktop import DesktopActions
from host_mailbox import HostMailbox
from screen_text import find_text, read_mono
from volume import VolumeError, read_volume, write_volume

BUILD = Path(__file__).resolve().parents[2] / "build"
# Only a failing test waits this long.
PATIENCE = int(os.environ.get("VELMAR_PATIENCE", 120))
# What begins each line that a program logs; the system's own lines have nothing before them.
PROGRAM_MARK = re.compile(r"^\[program \d+\] ", re.MULTILINE)
TROUBLE = re.compile(r"^(?:PANIC:|app failed: |desktop: |\[syscall\? |task |\[the program has exited).*", re.MULTILINE)

# How many screen dumps a screenshot takes at most while it looks for two that agree.
SCREENSHOT_TRIES = 10

# For the tests that time how long a task waits, in ticks: the machine's clock counts the instructions that it runs, a
# billion a second, rather than the host's time. A host that keeps QEMU waiting then lengthens no wait, which the ticks
# that the machine makes up after such a pause would, while code that holds the processor, or keeps interrupts off, for
# as many instructions lengthens it as ever. An idle machine's clock goes by the host's, to its next timer, so such a
# test keeps a task of KEPT_BUSY spinning beside what it times.
INSTRUCTION_CLOCK = ("-icount", "shift=0,sleep=on")
KEPT_BUSY = "Velmar.sched.adopt('spinner', Fiber.new { loop {} })\n"

DISKS = {
    "ide": ["-device", "ide-hd,drive=disk,bus=ide.0"],
    "ahci": ["-device", "ahci,id=ahci", "-device", "ide-hd,drive=disk,bus=ahci.0"],
    "nvme": ["-device", "nvme,drive=disk,serial=velmar"],
}


class Channel:
    """A line-based connection to QEMU, which inherits the other end."""

    def __init__(self):
        self.socket, self.theirs = socket.socketpair()
        self.socket.settimeout(PATIENCE)
        self.lines = self.socket.makefile("r")

    def send(self, line):
        self.socket.sendall(line.encode() + b"\n")

    def receive(self):
        line = self.lines.readline()
        if not line:
            raise ConnectionError("QEMU has gone")
        return line

    def close(self):
        self.lines.close()
        self.socket.close()


class Machine(DesktopActions):
    """Starts at once; wait for a log line, or use the `boot` fixture, which waits for the desktop.

    disk:   "ide", "ahci", "nvme" or None. Its image is `folder`/disk.img: an existing one is used as it is, else it
            is made with `files` on it, or blank when those are None.
    extra:  further QEMU arguments, such as network, sound and USB devices.
    """

    def __init__(self, folder, *, image="velmar", iso=False, machine="pc", memory=256, append="", vga="std",
                 disk=None, files=None, extra=()):
        self.folder = Path(folder)
        self.disk_path = self.folder / "disk.img"
        self.log_path = self.folder / "serial.log"
        self.tolerated = []
        self._log_mark = 0
        self._mailbox = None
        self._qmp, self._qtest = Channel(), Channel()
        self._greeted = False
        self._thread_seconds = {}

        command = ["qemu-system-x86_64", "-accel", "tcg", "-machine", machine, "-m", str(memory), "-nodefaults",
                   "-display", "none", "-vga", vga, "-serial", "stdio",
                   "-chardev", f"socket,id=qmp,fd={self._qmp.theirs.fileno()}", "-mon", "chardev=qmp,mode=control",
                   "-chardev", f"socket,id=qtest,fd={self._qtest.theirs.fileno()}",
                   "-object", "qtest,id=driver,chardev=qtest,log=none"]
        if iso:
            command += ["-cdrom", BUILD / "image" / f"{image}.iso", "-boot", "d"]
        else:
            command += ["-kernel", BUILD / "image" / f"{image}.elf", "-append", append]
        if disk or files is not None:
            self._make_disk(files)
            command += ["-drive", f"id=disk,if=none,format=raw,file={self.disk_path}", *DISKS[disk or "ide"]]

        self.started = time.monotonic()
        with open(self.log_path, "wb") as log, open(self.folder / "qemu.log", "wb") as complaints:
            self.process = subprocess.Popen([*command, *extra], stdin=subprocess.PIPE, stdout=log, stderr=complaints,
                                            pass_fds=[channel.theirs.fileno() for channel in (self._qmp, self._qtest)])
        self._qmp.theirs.close()
        self._qtest.theirs.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.power_off()

    def power_off(self):
        """Pulls the plug."""
        self.process.kill()
        self.process.communicate()
        self._qmp.close()
        self._qtest.close()

    def _make_disk(self, files):
        if self.disk_path.exists():
            return
        if files is None:
            self.disk_path.touch()
            os.truncate(self.disk_path, 64 << 20)
        else:
            write_volume(self.disk_path, files)

    # Waiting

    def wait_until(self, condition, what="a condition", interval=0.02, patience=PATIENCE):
        """Answers the condition's first true value."""
        deadline = time.monotonic() + patience
        while not (value := condition()):
            self.check()
            assert self.process.poll() is None, f"QEMU ended: {(self.folder / 'qemu.log').read_text()}"
            assert time.monotonic() < deadline, f"waited in vain for {what}"
            time.sleep(interval)
        return value

    # The serial port

    @property
    def marked_log(self):
        """Its whole lines: the one that is still being written is not there yet, so that no test takes a part of it
        for all of it."""
        written = self.log_path.read_bytes()
        return written[:written.rfind(b"\n") + 1].decode(errors="replace")

    @property
    def log(self):
        """Its whole lines, those of programs without the mark that begins each and names its program: the tests
        match what their programs log by its text."""
        return PROGRAM_MARK.sub("", self.marked_log)

    def wait_for_log(self, pattern, interval=0.02):
        """Waits for a line in which the regular expression matches, after the line last waited for."""
        def found():
            return re.compile(pattern, re.MULTILINE).search(self.log, self._log_mark)

        match = self.wait_until(found, f"the log line {pattern!r}", interval)
        self._log_mark = match.string.index("\n", match.end() - 1) + 1
        return match

    def wait_for_desktop(self, keep_welcome=False):
        """The desktop is empty afterwards, unless Welcome is asked to stay. Without the host mailbox it has to."""
        self.wait_for_log("Velmar: first frame")
        if not keep_welcome:
            self.dismiss_welcome()
        return self

    def tolerate(self, pattern):
        """Lets log lines pass that would fail the test."""
        self.tolerated.append(pattern)

    def check(self):
        lines = TROUBLE.findall(self.marked_log)
        trouble = [line for line in lines if not any(re.search(pattern, line) for pattern in self.tolerated)]
        assert not trouble, f"the log says: {trouble}"

    def send_serial(self, text):
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    # QEMU

    def qmp(self, command, **arguments):
        if not self._greeted:
            self._greeted = True
            self.qmp("qmp_capabilities")
        self._qmp.send(json.dumps({"execute": command, "arguments": arguments}))
        while True:
            answer = json.loads(self._qmp.receive())
            assert "error" not in answer, answer["error"]
            if "return" in answer:
                return answer["return"]

    def qtest(self, command):
        self._qtest.send(command)
        status, *values = self._qtest.receive().split()
        assert status == "OK", values
        return values[0] if values else None

    def read_memory(self, address, size):
        return bytes.fromhex(self.qtest(f"read {address:#x} {size}")[2:]) if size else b""

    def write_memory(self, address, data):
        self.qtest(f"write {address:#x} {len(data)} 0x{data.hex()}")

    def pci_devices(self):
        return [device for bus in self.qmp("query-pci") for device in bus["devices"]]

    def cpu_seconds(self):
        """What QEMU has used of the host's processors, to the nanosecond: the process's own count is in ticks of 10 ms,
        and an idle machine uses only a few of them in a second. A thread that has ended keeps what it was last seen
        to have used."""
        for thread in Path(f"/proc/{self.process.pid}/task").iterdir():
            with contextlib.suppress(OSError, IndexError, ValueError):
                started = (thread / "stat").read_text().rsplit(")", 1)[1].split()[19]
                self._thread_seconds[thread.name, started] = int((thread / "schedstat").read_text().split()[0]) / 1e9
        return sum(self._thread_seconds.values())

    def reset(self):
        """Presses the reset button, and waits for the desktop."""
        self.qmp("system_reset")
        self.wait_for_log("kernel: boot info")
        return self.wait_for_desktop()

    # Keys and pointer. They go through the host mailbox, and return when the system has taken them.

    @property
    def mailbox(self):
        self._mailbox = self._mailbox or HostMailbox(self)
        return self._mailbox

    def press(self, *chords):
        """Each chord is a key's name after any modifiers: "enter", "f5", "ctrl+shift+left"."""
        for chord in chords:
            self.mailbox.post_keys(keys.scancodes(chord))

    def type(self, text):
        self.mailbox.post_keys([code for character in text for code in keys.scancodes(keys.chord_for(character))])

    def move(self, x, y):
        self.mailbox.post_pointer(x, y)

    def click(self, x, y, button="left", clicks=1):
        self.move(x, y)
        self.mailbox.post_pointer(x, y, keys.BUTTONS[button], clicks=clicks)
        self.move(x, y)

    def double_click(self, x, y):
        self.click(x, y)
        self.click(x, y, clicks=2)

    def drag(self, *points, button="left"):
        self.move(*points[0])
        for point in points:
            self.mailbox.post_pointer(*point, keys.BUTTONS[button])
        self.move(*points[-1])

    def wheel(self, x, y, steps):
        """Positive steps scroll down."""
        self.mailbox.post_pointer(x, y, wheel=steps)

    def settle(self):
        """Returns when the frame that took the last input has reached the screen."""
        self.mailbox.post_nothing()

    def press_on_keyboard(self, chord):
        """The same as press(), on QEMU's own PS/2 or USB keyboard. It does not wait."""
        codes = [{"type": "qcode", "data": keys.qemu_name(name)} for name in keys.names(chord)]
        events = [(code, True) for code in codes] + [(code, False) for code in reversed(codes)]
        for code, down in events:
            self.qmp("input-send-event", events=[{"type": "key", "data": {"key": code, "down": down}}])

    # The screen

    def screenshot(self, name=None):
        """A Pillow image, which is also kept in the folder when given a file name. QEMU reads video memory as the
        machine runs, and may catch a frame as it is copied there, its new rows below and its old ones above: so the
        picture is one that two dumps in a row agree on. A screen that changes at every frame has the last dump."""
        dump = self.folder / "screen.ppm"
        taken = None
        for _ in range(SCREENSHOT_TRIES):
            self.qmp("screendump", filename=str(dump))
            before, taken = taken, dump.read_bytes()
            if taken == before:
                break
        with Image.open(dump) as image:
            picture = image.convert("RGB")
        if name:
            picture.save(self.folder / name)
        return picture

    def find_text(self, text, font=None, region=None):
        """Every (x, y, w, h) at which the text shows, top first."""
        return find_text(self.screenshot(), text, font, region)

    def wait_for_text(self, text, font=None, region=None):
        return self.wait_until(lambda: self.find_text(text, font, region), f"{text!r} on the screen", 0.05)[0]

    def wait_for_no_text(self, text, font=None, region=None):
        self.wait_until(lambda: not self.find_text(text, font, region), f"{text!r} to leave the screen", 0.05)

    def click_text(self, text, font=None, region=None, **how):
        x, y, width, height = self.wait_for_text(text, font, region)
        self.click(x + width // 2, y + height // 2, **how)

    def read_mono(self, region=None):
        return read_mono(self.screenshot(), region)

    # The disk

    def files(self):
        """The files on the disk image. It raises while a save is under way; see wait_for_files()."""
        return read_volume(self.disk_path)

    def wait_for_files(self, condition):
        """Waits until the disk is consistent and its files meet the condition, and answers them."""
        def met():
            try:
                files = self.files()
            except VolumeError:
                return None
            return [files] if condition(files) else None

        return self.wait_until(met, "the files on the disk", 0.05)[0]
