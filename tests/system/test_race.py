"""The engine race in the booted system."""

import re

import numpy

from race_window import Race
from terminal import Terminal

FILES = {
    "settings": "welcome=no\n",
    "spin.rb": "puts :spinning\nloop { [1.5] * 10 }\n",
    "collect.rb": "3.times { GC.start }\n",
    "hang.rb": """
        puts :waiting
        sleep 0.1 until defined?(RaceInterpreted::RacePlasma)
        class RaceInterpreted::RacePlasma
          def advance(_) = loop {}
        end
    """,
}


def run_in_terminal(machine, name, first_words):
    machine.launch("Terminal")
    machine.type(f"run {name}\n")
    machine.wait_for_text(first_words, "MONO")


def mandelbrot_rows(round):
    """Doubles round the same everywhere, so the host can say what every lane must paint."""
    step = 3.2 / 192
    for _ in range(round):
        step *= 0.96
    real = numpy.cumsum([-0.16070135 - 96 * step] + [step] * 191)[None, :]
    imaginary = (1.0375665 + (numpy.arange(120) - 60) * step)[:, None]
    x, y, count = numpy.zeros((120, 192)), numpy.zeros((120, 192)), numpy.zeros((120, 192), int)
    for _ in range(64):
        alive = x * x + y * y < 4.0
        x, y = numpy.where(alive, x * x - y * y + real, x), numpy.where(alive, 2.0 * x * y + imaginary, y)
        count += alive
    colors = numpy.dstack([40 + count * 215 // 64, count * count * 200 // 4096, 90 + count * 37 % 120])
    return as_rows(numpy.where((count == 64)[..., None], (0x0B, 0x0B, 0x12), colors))


def plasma_rows(round):
    angle = numpy.arange(256) * 6.283185307 / 256.0
    palette = numpy.stack([(128.0 + 127.0 * numpy.sin(angle + shift)).astype(int) for shift in (0, 2.1, 4.2)], 1)
    sine, time, (row, column) = palette[:, 0], round * 5, numpy.indices((120, 192))
    down, across = sine[(row * 3 + time * 2) & 255], sine[(column * 2 + time) & 255]
    diagonal, ripple = sine[(column + row + time * 3) & 255], sine[(across + down + time * 2) & 255]
    return as_rows(palette[(across + down + diagonal + ripple) & 255])


def as_rows(picture):
    return {(y, row.astype(numpy.uint8).tobytes()) for y, row in enumerate(picture)}


def test_both_lanes_compute_the_same_beside_another_program(boot):
    machine = boot(files=FILES)
    run_in_terminal(machine, "spin.rb", "spinning")
    race = Race(machine)

    # The lanes are in different rounds, and may be half-way through one: each row must be that row of some round.
    for scene, rows_of, period in (("Mandelbrot", mandelbrot_rows, 120), ("Plasma", plasma_rows, 256)):
        right = set().union(*map(rows_of, range(period)))
        race.choose(scene)
        race.wait_for_comparison()
        machine.press("space")
        machine.wait_for_text("Resume")
        machine.settle()
        for picture in race.pictures():
            assert not {y for y, _ in as_rows(picture[::2, ::2]) - right}, scene

    race.choose("Queens")
    for region in race.picture_regions():
        machine.wait_for_text("352", "HUGE", region)


def test_ctrl_c_stops_a_loop_in_the_interpreted_lane(boot):
    machine = boot(files=FILES)
    run_in_terminal(machine, "hang.rb", "waiting")
    race = Race(machine)
    race.choose("Plasma")
    machine.wait_for_text("A program is running. Ctrl+C stops it.")
    machine.press("ctrl+c")
    machine.wait_for_text("Interrupt: stopped with Ctrl+C")
    machine.press("r")
    race.wait_for_comparison()


def test_restarts_leave_memory_level(boot):
    machine = boot(files=FILES)
    terminal = Terminal(machine)

    def kilobytes_after_restarts():
        Race(machine)
        machine.type("r2r3r1" * 20)
        machine.press("ctrl+w")
        terminal.enter("run collect.rb")
        return int(re.search(r"(\d+) KB in use", terminal.enter("mem")[0])[1])

    # A single lane's picture, kept at every restart, would come to 10 MB.
    warm = max(kilobytes_after_restarts() for _ in range(2))
    assert kilobytes_after_restarts() < warm + 4096
