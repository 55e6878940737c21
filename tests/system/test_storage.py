"""Files on QEMU's disks, checked by the harness's own reader of the format."""

import random

import pytest

from machine import DISKS
from terminal import Terminal
from volume import BLOCK, read_volume, write_volume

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
