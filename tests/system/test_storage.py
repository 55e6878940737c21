"""Files on QEMU's disks, checked by the harness's own reader of the format."""

import random
import shutil

import pytest

from machine import DISKS
from terminal import Terminal
from volume import BLOCK, VolumeError, read_volume, write_volume

DEFAULTS = ["motd", "todo", "hello.rb", "scribble.rb", "orbits.rb"]
DEVICES = {
    **DISKS,
    "nvme 4096": ["-device", "nvme,drive=disk,serial=velmar,logical_block_size=4096,physical_block_size=4096"],
}


def drive(file, device="ide"):
    return ["-drive", f"id=disk,if=none,format=raw,werror=report,file={file}", *DEVICES[device]]


def test_one_image_moves_between_the_controllers(boot, tmp_path):
    image = tmp_path / "disk.img"
    expected = {"noise": random.Random(1).randbytes(150_000), "empty": b"", "é" * 24: b"a name that fills its field"}
    write_volume(image, expected)
    last = "noise"
    for device, described in {
        "ide": "IDE disk: QEMU HARDDISK, 64 MB in 512-byte blocks",
        "nvme 4096": "NVMe namespace 1: QEMU NVMe Ctrl, 64 MB in 4096-byte blocks",
        "ahci": "AHCI port 0: QEMU HARDDISK, 64 MB in 512-byte blocks",
        "nvme": "NVMe namespace 1: QEMU NVMe Ctrl, 64 MB in 512-byte blocks",
    }.items():
        machine = boot(extra=drive(image, device))
        assert f"disk: {described}, VelmarFS" in machine.log
        assert f"MB free, {len(expected)} files" in machine.log

        # Each driver reads what the one before it wrote, then creates, removes and overwrites.
        name = device.replace(" ", "-")
        terminal = Terminal(machine)
        terminal.enter(f"mv {last} {name}")
        terminal.enter(f"write visited {device}")
        expected |= {name: expected[last], "visited": device.encode()}
        del expected[last]
        machine.wait_for_files(lambda files: files == expected)
        last = name


def test_a_blank_disk_is_preferred_to_a_foreign_one_and_formatted(boot, tmp_path):
    foreign = tmp_path / "foreign.img"
    foreign.write_bytes(contents := random.Random(2).randbytes(2**20))
    machine = boot(disk="nvme", extra=["-drive", f"if=ide,format=raw,file={foreign}"])
    assert "files: New disk formatted: files are kept from now on" in machine.log
    assert "1 MB in 512-byte blocks, foreign" in machine.log and "disk: using NVMe namespace 1" in machine.log
    files = machine.wait_for_files(lambda files: list(files)[:5] == DEFAULTS)
    assert files["todo"] == b"write a network driver"

    Terminal(machine).start("cp scribble.rb kept")
    machine.type("reboot")
    machine.press_on_keyboard("enter")
    machine.wait_for_log("disk: NVMe namespace 1: .* VelmarFS")
    assert machine.files()["kept"] == files["scribble.rb"]
    assert foreign.read_bytes() == contents


def test_without_a_usable_disk_files_stay_in_memory(boot, tmp_path):
    machine = boot(extra=["-drive", "if=ide,media=cdrom"])
    assert "disk: none" in machine.log and "files: In memory, no disk, 5 files" in machine.log
    assert_keeps_a_file(Terminal(machine))

    image = tmp_path / "disk.img"
    image.write_bytes(contents := bytes(31 * BLOCK) + b"somebody's data".ljust(2**20, b"\0"))
    machine = boot(disk="ahci")
    assert "files: Unknown disk left untouched: files stay in memory" in machine.log
    assert_keeps_a_file(Terminal(machine))
    assert image.read_bytes() == contents


def test_a_file_waits_for_room_on_a_full_disk(boot, tmp_path):
    ballast = {"first": b"1" * 25 * BLOCK, "second": b"2" * 25 * BLOCK}
    write_volume(tmp_path / "disk.img", ballast, megabytes=0.25)
    machine = boot(disk="ide")
    terminal = Terminal(machine)
    terminal.start("cp first copy")
    machine.wait_for_text("Disk full: copy is only in memory")
    assert machine.files() == ballast
    terminal.start("rm second")
    machine.wait_for_files(lambda files: files == {"first": ballast["first"], "copy": ballast["first"]})


def test_a_file_the_disk_has_no_room_for_is_never_called_saved(boot, tmp_path):
    """A program, Paint, Notes and Code each hear that the file is only in memory, and nothing says it is saved."""
    write_volume(tmp_path / "disk.img", {"settings": b"welcome=no\n", "ballast": b"b" * 59 * BLOCK}, megabytes=0.25)
    machine = boot(disk="ide")
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.start("Velmar.files['kept'] = 'k'; begin; Velmar.files.flush; rescue IOError => e; "
                   "p [e.message, Velmar.files.unsaved?]; end")
    terminal.wait_for(r'\["Disk full: kept is only in memory", false\]')

    machine.launch("Paint")
    machine.press("ctrl+s")
    machine.wait_for_text("Disk full: drawing.paint is only in memory")
    assert not machine.find_text("Saved drawing.paint")

    machine.launch("Notes")
    machine.wait_for_text("Disk full: note-1 is only in memory")
    machine.wait_for_text("In memory")

    machine.launch("Code")
    machine.type("puts 1")
    machine.press("ctrl+s")
    name = machine.wait_for_log(r"files: Disk full: (\S+\.rb) is only in memory").group(1)
    machine.wait_for_text(f"Disk full: {name} is only in memory")
    assert not machine.find_text(f"Saved {name}")
    assert set(machine.files()) == {"settings", "ballast"}

    machine.press("super", "end")
    machine.press_on_keyboard("enter")
    machine.wait_for_log(r"Velmar: left behind: .*Disk full: kept is only in memory")
    machine.wait_for_log("Velmar: restarting")


def test_a_rename_behind_one_that_waits_for_room_moves_only_the_renamed_text(boot, tmp_path):
    """xa lies in the first directory sector and xb in the second, and the disk has no room for a copy of xa, so xb's
    old text, which no file has now, leaves the disk before xa is renamed onto it; the second rename must then move
    xa's text to xc, not xb's old one."""
    xa, xb = b"a" * 40 * BLOCK, b"b" * 6000
    files = {"settings": b"welcome=no\n", "xa": xa, **{f"pad{number}": b"" for number in range(6)}, "xb": xb}
    write_volume(tmp_path / "disk.img", {**files, "ballast": b"h" * 200 * BLOCK}, megabytes=1)
    machine = boot(disk="ide")
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.start('f = Velmar.files; def flushed = begin; Velmar.files.flush; "flushed"; rescue IOError => e; '
                   'e.message; end; f.rename("xa", "xb"); p flushed; f.rename("xb", "xc"); p flushed')
    first, second = terminal.wait_for(r'^"(.*)"\n"(.*)"$').groups()
    on_disk = machine.wait_for_files(lambda files: "xb" not in files)
    assert {name: len(text) for name, text in on_disk.items() if name.startswith("x")} == {"xc": len(xa)}
    assert on_disk["xc"] == xa
    assert (first, second) == ("flushed", "flushed"), "no copy was needed"


@pytest.mark.parametrize("device", DISKS)
def test_renamed_and_traded_files_are_all_there_after_a_reboot(boot, tmp_path, device):
    """doc is renamed while its new text waits for room, then a and b trade places through t, which c then takes; a and
    b share a directory sector and c lies in the next. The disk has room for a copy, not for doc's new text."""
    doc, a, b, c = b"d" * 5 * BLOCK, b"text of a\n" * 300, b"text of b\n" * 300, b"text of c\n" * 300
    files = {"settings": b"welcome=no\n", "a": a, "b": b, "doc": doc, **{f"pad{number}": b"" for number in range(4)}}
    write_volume(tmp_path / "disk.img", {**files, "c": c, "hog": b"h" * 43 * BLOCK}, megabytes=0.25)
    machine = boot(disk=device)
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.start('f = Velmar.files; def flushed = begin; Velmar.files.flush; "flushed"; rescue IOError => e; e.message; '
                   'end; f["doc"] = "n" * 40_000; p flushed; f.rename("doc", "doc2"); p flushed; f.rename("a", "t"); '
                   'f.rename("b", "a"); f.rename("t", "b"); f.rename("c", "t"); p [flushed, f.unsaved?]')
    terminal.wait_for(r'^"Disk full: doc is only in memory"\n"Disk full: doc2 is only in memory"\n'
                      r'\["Disk full: doc2 is only in memory", false\]$')
    terminal.start("Velmar.reboot")
    assert machine.wait_for_log("Velmar: left behind: (.*)").group(1) == "Disk full: doc2 is only in memory"
    machine.wait_for_log("kernel: boot info")
    machine.wait_for_desktop()
    # A text left set aside for a file that waits for room is given its file's name by the next boot.
    on_disk = machine.wait_for_files(lambda files: not any(name.startswith("\udcff") for name in files))
    assert {name: on_disk.get(name) for name in ("a", "b", "t", "doc2")} == {"a": b, "b": a, "t": c, "doc2": doc}
    assert not {"c", "doc"} & on_disk.keys() and not any(name.startswith("\udcff") for name in on_disk)


@pytest.mark.parametrize("device", DISKS)
def test_a_file_that_grows_on_a_full_disk_survives_a_power_cut_at_any_write(boot, tmp_path, device):
    """The new version waits in memory until a removal makes room beside the old one."""
    image = tmp_path / "disk.img"
    # Ten blocks are free, so twelve do not fit beside the old three.
    ballast = {"settings": b"welcome=no\n", "ballast": b"b" * 46 * BLOCK}
    old, new = b"o" * 3 * BLOCK, b"n" * 12 * BLOCK
    write_volume(image, {**ballast, "grows": old}, megabytes=0.25)
    machine = boot(extra=drive(f"blkdebug::{image}", device))
    terminal = Terminal(machine)

    def check(cut, number):
        # The blocks of the removed or the replaced file may be left for the next mount to free.
        files = read_volume(cut, leaked_blocks=range(47))
        version = {old: "old", new: "new"}.get(files.pop("grows", None), "lost")
        assert version != "lost" and files.items() <= ballast.items(), f"cut before write {number}"

    cuts = PowerCuts(machine, image, check)
    terminal.enter("irb")
    terminal.start(f"Velmar.files['grows'] = 'n' * {len(new)}")
    cuts.until(lambda: "files: Disk full: grows is only in memory" in machine.log)
    assert cuts.count == 0, "the disk is left as it was"
    terminal.start("Velmar.files.delete('ballast')")
    cuts.until(lambda: settled_files(image) == {"settings": ballast["settings"], "grows": new})
    assert cuts.count > 12


@pytest.mark.parametrize("device", DISKS)
def test_a_rename_behind_one_that_saves_afresh_survives_a_power_cut_at_any_write(boot, tmp_path, device):
    """xa lies in the first directory sector and xb in the second, so xa's text is copied to xb behind a larger save;
    xb is renamed on while that copy waits. Every cut leaves xa's text on the disk, and each name with a text that it
    was given."""
    image = tmp_path / "disk.img"
    xa, xb = b"a" * 10 * BLOCK, b"b" * 6000
    files = {"settings": b"welcome=no\n", "xa": xa, **{f"pad{number}": b"" for number in range(6)}, "xb": xb}
    write_volume(image, files, megabytes=0.25)
    machine = boot(extra=drive(f"blkdebug::{image}", device))
    terminal = Terminal(machine)
    given = {"xa": {xa}, "xb": {xb, xa}, "xc": {xa}}

    def check(cut, number):
        found = read_volume(cut, leaked_blocks=range(45))
        for name, texts in given.items():
            assert found.get(name, xa) in texts, f"{name} holds a text it was never given, cut before write {number}"
        assert xa in found.values(), f"xa's text left the disk, cut before write {number}"

    cuts = PowerCuts(machine, image, check)
    terminal.enter("irb")
    # Once the larger file's blocks are taken, the copy of xa waits behind it.
    terminal.start('f = Velmar.files; f["big"] = "z" * 30 * 4096; f.rename("xa", "xb"); free = f.disk_free_bytes; '
                   'sleep 0.01 while f.disk_free_bytes == free; f.rename("xb", "xc")')
    expected = {**files, "big": b"z" * 30 * BLOCK, "xc": xa}
    del expected["xa"], expected["xb"]
    cuts.until(lambda: settled_files(image) == expected)
    assert cuts.count > 25


class PowerCuts:
    """Holds each write of the disk in turn, and checks the image as a power cut just before that write leaves it."""

    # QEMU says so on its standard output, which is the serial log, before the write has reached the image.
    HELD = "blkdebug: Suspended request 'cut'"

    def __init__(self, machine, image, check):
        self.machine, self.image, self.check, self.count = machine, image, check, 0

    def until(self, finished):
        """Cuts at every write until the condition holds and no write is waiting."""
        while True:
            held = self.machine.log.count(self.HELD)
            self._debug("break write_aio cut")

            def held_or_finished():
                return "held" if self.machine.log.count(self.HELD) > held else finished() and "finished"

            if self.machine.wait_until(held_or_finished, "a write") == "finished":
                self._debug("remove_break cut")
                return
            shutil.copyfile(self.image, cut := self.image.with_name("cut.img"))
            self.check(cut, self.count)
            self.count += 1
            self._debug("resume cut")

    def _debug(self, command):
        self.machine.qmp("human-monitor-command", **{"command-line": f'qemu-io disk "{command}"'})


def settled_files(image):
    try:
        return read_volume(image)
    except VolumeError:
        return None


@pytest.mark.parametrize("device", DISKS)
@pytest.mark.parametrize("event, operation", [("write_aio", "write"), ("flush_to_disk", "flush")])
def test_a_failing_disk_is_reported_and_loses_nothing(boot, tmp_path, device, event, operation):
    image, rules = tmp_path / "disk.img", tmp_path / "errors.conf"
    write_volume(image, {"note": "old"})
    rules.write_text(f'[inject-error]\nevent = "{event}"\niotype = "{operation}"\nerrno = "5"\n')
    machine = boot(extra=drive(f"blkdebug:{rules}:{image}", device))
    terminal = Terminal(machine)
    terminal.start("write note new")
    machine.wait_for_log("files: The disk failed: files stay in memory")
    assert terminal.enter("cat note") == ["new"]
    assert_keeps_a_file(terminal)
    assert machine.log.count("The disk failed") == 1
    # The chain of the save that was cut short is left for the next mount to free.
    assert read_volume(image, leaked_blocks=1 if operation == "flush" else 0) == {"note": b"old"}


def assert_keeps_a_file(terminal):
    terminal.enter("write memo still here")
    assert terminal.enter("cat memo") == ["still here"]


def nearly_full(tmp_path, files, free_blocks, megabytes=8):
    """A volume of that size that holds the files in slot order, and a hog that leaves that many blocks free."""
    total = megabytes * 256
    used = 3 + -(-4 * total // BLOCK) + sum(-(-len(text) // BLOCK) for text in files.values())
    write_volume(tmp_path / "disk.img", {**files, "hog": bytes((total - used - free_blocks) * BLOCK)}, megabytes)


# a lies in the first directory sector and b in the second; settings and the padding take the other slots.
A, B = bytes((i * 7 + 3) % 251 for i in range(150 * 1024)), bytes((i * 13 + 5) % 241 for i in range(3000))
TRADED = {"settings": b"welcome=no\n", **{f"n{slot}": b"" for slot in (1, 2, 3)}, "a": A,
          **{f"n{slot}": b"" for slot in (5, 6, 7, 8)}, "b": B}
TRADE = 'f.rename("a", "t"); f.rename("b", "a"); f.rename("t", "b")'


@pytest.mark.parametrize("device", ["ide", "nvme"])
@pytest.mark.parametrize("case, free_blocks, program, said, kept, left_behind", [
    ("a trade, then the file now called b deleted", 20, f'{TRADE}; p flushed; f.delete("b"); p flushed',
     ["flushed", "flushed"], {"a": B}, None),
    ("a trade, then the file now called a deleted", 20, f'{TRADE}; p flushed; f.delete("a"); p flushed',
     ["flushed", "flushed"], {"b": A}, None),
    ("a file deleted and written anew, larger than fits beside its old text", 25,
     'f.delete("a"); f["a"] = "G" * 180_000; p flushed', ["flushed"], {"a": b"G" * 180_000, "b": B}, None),
    ("a refused save, then a trade", 30, f'f["a"] = "N" * 150_000; p flushed; {TRADE}; p flushed',
     ["Disk full: a is only in memory", "Disk full: b is only in memory"], {"a": B, "b": A[:3000]},
     "Disk full: b is only in memory"),
])
def test_a_nearly_full_disk_is_as_truthful_as_an_empty_one(boot, tmp_path, device, case, free_blocks, program, said,
                                                          kept, left_behind):
    """A program's changes, then a clean reboot: the disk has what memory had, nothing deleted comes back, "Disk full"
    is said only of a text that does not fit, and the next boot tells of no power cut."""
    files = dict(TRADED)
    if "refused save" in case:
        files["a"] = A[:3000]
    nearly_full(tmp_path, files, free_blocks)
    machine = boot(disk=device)
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.start('f = Velmar.files; def flushed = begin; Velmar.files.flush; "flushed"; rescue IOError => e; e.message; '
                   f'end; {program}')
    terminal.wait_for("^" + r"\n".join(f'"{line}"' for line in said) + "$")
    terminal.start("Velmar.reboot")
    restarting = machine.wait_for_log("Velmar: (left behind: .*|restarting)").group(1)
    assert restarting == (f"left behind: {left_behind}" if left_behind else "restarting")
    machine.wait_for_log("kernel: boot info")
    machine.wait_for_desktop()
    on_disk = machine.wait_for_files(lambda files: not any(name.startswith("\udcff") for name in files))
    assert "power cut" not in machine.log.split("Velmar: restarting")[-1]
    assert {name: on_disk.get(name) for name in ("a", "b", "t")} == {"a": None, "b": None, "t": None, **kept}
    assert not any(name.startswith("\udcff") or "set aside" in name for name in on_disk)


def reboot_typed(machine):
    """Reboots cleanly from the Terminal, which leaves nothing behind and tells the next boot of no power cut, and
    answers the files on the disk once the next boot has settled what was set aside."""
    machine.type("reboot")
    machine.press_on_keyboard("enter")
    machine.wait_for_log("Velmar: restarting")
    assert "left behind" not in machine.log
    machine.wait_for_log("kernel: boot info")
    machine.wait_for_desktop()
    on_disk = machine.wait_for_files(lambda files: not any(name.startswith("\udcff") for name in files))
    assert "power cut" not in machine.log.split("Velmar: restarting")[-1]
    return on_disk


@pytest.mark.parametrize("device", ["ide", "nvme"])
def test_files_traded_and_removed_in_the_terminal_while_a_save_runs_reach_the_disk(boot, tmp_path, device):
    """The trade is typed while the 1 MB copy is saved, which leaves room for a copy of b but not of a."""
    large = b"L" * 2**20
    nearly_full(tmp_path, {**TRADED, "large": large}, 20 + 256)
    machine = boot(disk=device)
    terminal = Terminal(machine)
    terminal.start("cp large copy")
    for line in ("mv a t", "mv b a", "mv t b"):
        terminal.enter(line)
    machine.wait_for_files(lambda files: (files.get("copy"), files.get("a"), files.get("b")) == (large, B, A))
    terminal.enter("rm b")
    machine.wait_for_files(lambda files: "b" not in files)
    on_disk = reboot_typed(machine)
    assert {name: on_disk.get(name) for name in ("a", "b", "t", "copy")} == {"a": B, "b": None, "t": None, "copy": large}


@pytest.mark.parametrize("device", ["ide", "nvme"])
def test_files_moved_round_a_cycle_in_the_terminal_then_one_deleted_and_replaced_reach_the_disk(boot, tmp_path, device):
    """a, b and c lie in three directory sectors and move round a cycle while the 1 MB copy is saved; then the 150 KB
    text, now c, is deleted and c written anew with a copy of b before the disk has settled."""
    large, c = b"L" * 2**20, bytes((i * 5 + 1) % 239 for i in range(6000))
    nearly_full(tmp_path, {**TRADED, **{f"n{slot}": b"" for slot in range(10, 17)}, "c": c, "large": large}, 20 + 256)
    machine = boot(disk=device)
    terminal = Terminal(machine)
    terminal.start("cp large copy")
    for line in ("mv a t", "mv b a", "mv c b", "mv t c", "rm c", "cp b c"):
        terminal.enter(line)
    machine.wait_for_files(lambda files: (files.get("copy"), files.get("a"), files.get("b"), files.get("c")) ==
                           (large, B, c, c))
    on_disk = reboot_typed(machine)
    assert {name: on_disk.get(name) for name in ("a", "b", "c", "t")} == {"a": B, "b": c, "c": c, "t": None}
    assert A not in on_disk.values()


@pytest.mark.parametrize("device", ["ide", "ahci"])
def test_copies_of_one_text_set_aside_become_one_file(boot, tmp_path, device):
    copies = {f"\udcffset aside {number}": b"x.txt\0\0text of x" for number in range(1, 7)}
    write_volume(tmp_path / "disk.img", {"settings": b"welcome=no\n", **copies})
    machine = boot(disk=device)
    machine.wait_for_files(lambda files: files == {"settings": b"welcome=no\n", "x.txt": b"text of x"})
    assert "set aside" not in machine.log
