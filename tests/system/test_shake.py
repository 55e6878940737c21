"""The whole system under rough use. These are the short forms; scripts/shake sets the lengths of the full ones."""

import itertools
import os
import random
import re
import time

from lan import plugged_into
from machine import DISKS
from monkey import Monkey
from recording import CARDS as SOUND_CARDS
from terminal import Terminal
from volume import read_volume

SEED = int(os.environ.get("SHAKE_SEED", 1))
MONKEY_SECONDS = int(os.environ.get("SHAKE_SECONDS", 0))
OPENINGS = int(os.environ.get("SHAKE_OPENINGS", 2))
KILLS = int(os.environ.get("SHAKE_KILLS", 3))

QUIET_START = {"settings": "welcome=no\n"}
# The network ends inside QEMU.
DEVICES = [*plugged_into("user,restrict=on"), "-audiodev", "none,id=recorder", *SOUND_CARDS["AC97"]]

LIST_MENU = 'Serial.log "menu: #{Velmar.app_names.join(",")}"'

OPEN_AND_CLOSE = """
%d.times do
  Velmar.all_app_names.each do |name|
    window = Velmar.launch(name).window
    3.times { Fiber.yield }
    Velmar.wm.close(window)
  end
  GC.start
  Serial.log "a round is done"
end
"""

# Under preemption, with the desktop's frames in between: each operation must keep the processor to its end.
THROUGH_THE_WINDOW_MANAGER = """
wm = Velmar.wm
%d.times do
  Velmar.all_app_names.each do |name|
    Velmar.sample(name)
    window = wm.open(Velmar.forget_sample(name))
    [-> { wm.maximize(window) }, -> { wm.toggle_desktop }, -> { wm.toggle_desktop }, -> { wm.minimize(window) },
     -> { wm.focus(window) }, -> { wm.close(window) }].each { |operation| operation.(); Fiber.yield }
  end
  Serial.log "a round is done"
end
"""

OPEN_ALL = """
terminal = Velmar.wm.focused
windows = Velmar.all_app_names.map { |name| Velmar.launch(name).window.tap { Fiber.yield } }
windows.each { |window| Velmar.wm.maximize(window); Fiber.yield }
Velmar.wm.focus(terminal)
Serial.log "#{windows.count(&:open?)} of #{windows.size} apps are open"
"""

SAVED_FILES = {"small": 30, "middling": 900, "large": 2500}
MOST_BLOCKS = 10
# Mostly without a pause, so that the power fails between any two writes; every fourth time as an app saves.
KEEP_SAVING = """
files, most_lines = Velmar.files, %s
(most_lines.keys.map { files[_1].to_i }.max + 1).step do |version|
  most_lines.each { |name, most| files[name] = "#{version} #{name}\\n" * (1 + version * 7919 %% most) }
  files.flush unless version %% 4 == 0
  Fiber.yield while files.unsaved?
  Serial.log "saved version #{version}."
end
""" % str(SAVED_FILES).replace(":", " =>")


def test_the_monkey_breaks_nothing(boot):
    print(f"SHAKE_SEED={SEED}")
    pc = {"files": QUIET_START | {"menu.rb": LIST_MENU}, "extra": [*DEVICES, "-no-reboot"]}
    machine = boot(**pc)
    Terminal(machine).start("run menu.rb")
    monkey = Monkey(SEED, machine.wait_for_log(r"^menu: (.*\S)")[1].split(","))

    deadline = time.monotonic() + MONKEY_SECONDS
    restarts = 0
    for visits, app in enumerate(monkey.apps(), 1):
        try:
            monkey.visit(machine, app, moves=100 if MONKEY_SECONDS else 20)
        except (AssertionError, OSError):
            # The monkey may come across Restart, which ends this QEMU. So does a triple fault, but without a word.
            if "Velmar: restarting" not in machine.log:
                raise
            restarts += 1
            machine = boot_from_sound_disk(boot, machine, pc)
        if visits >= 8 and time.monotonic() > deadline:
            break
    print(f"{monkey.moves} moves in {visits} visits to apps, with {restarts} restarts")

    # It still listens: to Ctrl+C, should a program have the processor, and then to Restart.
    def restarted():
        try:
            machine.press("ctrl+c", "esc", "super", "end", "enter")
        except (AssertionError, OSError):
            pass
        return "Velmar: restarting" in machine.log

    machine.wait_until(restarted, "the restart")
    boot_from_sound_disk(boot, machine, pc)


def boot_from_sound_disk(boot, restarted, pc):
    files = restarted.files()
    machine = boot(**pc)
    assert f"MB free, {len(files)} files" in machine.log
    return machine


def test_opening_and_closing_every_app_leaves_memory_level(boot):
    scripts = {"warm.rb": OPEN_AND_CLOSE % 2, "cycle.rb": OPEN_AND_CLOSE % OPENINGS, "collect.rb": "GC.start"}
    machine = boot(files=QUIET_START | scripts, extra=DEVICES)
    terminal = Terminal(machine)

    def kilobytes_after(script, rounds):
        terminal.start(f"run {script}")
        for _ in range(rounds):
            machine.wait_for_log("a round is done")
        terminal.finish()
        terminal.enter("run collect.rb")
        return kilobytes_in_use(terminal)

    # The first openings fill caches. Each round collects its garbage: what a run leaves for the collector stays with
    # the allocator once collected, and without that the reading would show when the collector last ran.
    before, after = kilobytes_after("warm.rb", 2), kilobytes_after("cycle.rb", OPENINGS)
    print(f"{before} KB in use before {OPENINGS} openings of each app, {after} KB after them")
    assert after - before < 1024
    assert [line.split()[1] for line in terminal.enter("ps")] == ["desktop", "disk", "net"]


def test_a_program_works_every_app_through_the_window_manager(boot):
    machine = boot(files=QUIET_START | {"wm.rb": THROUGH_THE_WINDOW_MANAGER % OPENINGS}, extra=DEVICES)
    terminal = Terminal(machine)
    terminal.start("run wm.rb")
    for _ in range(OPENINGS):
        machine.wait_for_log("a round is done")
    terminal.finish()
    assert terminal.enter("echo drawn") == ["drawn"]


def test_every_app_is_open_and_maximized_at_once_in_256_mb(boot):
    machine = boot(memory=256, files=QUIET_START | {"all.rb": OPEN_ALL}, extra=DEVICES)
    terminal = Terminal(machine)
    terminal.start("run all.rb")
    still_open, launched = machine.wait_for_log(r"(\d+) of (\d+) apps are open").groups()
    assert still_open == launched
    terminal.finish()
    print(f"{kilobytes_in_use(terminal)} KB in use with {launched} apps open")


def kilobytes_in_use(terminal):
    return int(re.search(r"(\d+) KB in use", terminal.enter("mem")[0])[1])


def test_a_power_cut_leaves_each_file_old_or_new(boot):
    print(f"SHAKE_SEED={SEED}")
    dice = random.Random(SEED)
    bystanders = QUIET_START | {"save.rb": KEEP_SAVING}
    cut_short = 0
    for disk in itertools.islice(itertools.cycle(DISKS), KILLS):
        machine = boot(disk=disk, files=bystanders)
        assert re.search(r"files: On disk", machine.log) and "damaged" not in machine.log
        machine.launch("Terminal")
        machine.type("run save.rb\n")
        machine.wait_for_log("saved version")
        time.sleep(dice.uniform(0, 0.3))
        machine.process.kill()
        machine.process.wait()

        saved = int(re.findall(r"saved version (\d+)\.", machine.log)[-1])
        # The blocks of one version may be left for the next mount to free.
        files = read_volume(machine.disk_path, leaked_blocks=range(MOST_BLOCKS + 1))
        for name in SAVED_FILES:
            assert files[name] in (version_of(name, saved), version_of(name, saved + 1)), name
        assert all(files[name] == text.encode() for name, text in bystanders.items())
        cut_short += len({files[name].split()[0] for name in SAVED_FILES}) > 1
    print(f"{KILLS} power cuts, of which {cut_short} left some files old and some new")


def version_of(name, version):
    return f"{version} {name}\n".encode() * (1 + version * 7919 % SAVED_FILES[name])
