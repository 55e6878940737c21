"""What playing music costs, and whether a busy system breaks the sound, under software emulation."""

import tempfile
import time

from first_song import wrong_notes
from measure import Figure, booted
from recording import Recording, longest_silence

FILES = {"settings": "welcome=no\n", "spin.rb": "puts :spinning\nloop {}\n"}
SECONDS = 10


def processor_percent(machine):
    """Of one of the host's, for all of QEMU."""
    used, before = machine.cpu_seconds(), time.monotonic()
    time.sleep(SECONDS / 2)
    return 100 * (machine.cpu_seconds() - used) / (time.monotonic() - before)


def drag_beside_a_ruby_loop(machine):
    terminal = machine.launch("Terminal")
    machine.type("run spin.rb\n")
    machine.wait_for_text("spinning", "MONO")
    x, y = terminal.at(300, -10)
    there_and_back = [(x + step, y + step // 4) for step in (*range(0, 200, 8), *range(200, -1, -8))]
    deadline = time.monotonic() + SECONDS
    while time.monotonic() < deadline:
        machine.drag(*there_and_back)


def figures():
    for card in ("AC97", "hda-output"):
        with tempfile.TemporaryDirectory() as folder:
            recording = Recording(folder)
            with booted(files=FILES, extra=recording.arguments(card)) as machine:
                machine.launch("Music")
                machine.press("space")
                machine.wait_until(lambda: recording.seconds() > 1, "sound")
                yield Figure(f"processor while playing with the spectrum, {card}", processor_percent(machine), "%",
                             at_most=15)
                drag_beside_a_ruby_loop(machine)
                sound = recording.sound()
        # The song itself falls silent for 12 ms before a beat.
        yield Figure(f"longest silence under a drag and a Ruby loop, {card}", 1000 * longest_silence(sound), "ms",
                     at_most=20)
        yield Figure(f"notes out of place under the same, {card}", len(wrong_notes(sound)), "notes", at_most=0)
