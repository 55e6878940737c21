"""How smoothly the board games slide and fade, and what they cost while idle, under software emulation."""

import time

from board_games import Checkers, Chess
from desktop import LAUNCHER
from measure import Figure, booted

RUNS = 3


def frame_rate(machine, ticks):
    """Over the next ticks. Each empty post waits for a frame, so the timer's 100 frames a second are the limit."""
    frames, before = 0, time.monotonic()
    while (took := time.monotonic() - before) < ticks / 100:
        machine.settle()
        frames += 1
    return frames / took


def slide_rate(game, origin, target):
    game.machine.press("n")
    game.click(origin)
    game.click(target)
    return frame_rate(game.machine, 14)


def fade_rates(machine):
    """The intro of the largest start screen; then its fade-out with the board's fade-in."""
    machine.press("1")
    intro = frame_rate(machine, 50)
    machine.press("2")
    change = frame_rate(machine, 30)
    machine.press("ctrl+w")
    return intro, change


def processor_share(machine):
    time.sleep(0.5)
    before = machine.cpu_seconds()
    time.sleep(3)
    return 100 * (machine.cpu_seconds() - before) / 3


def close_games(machine):
    """Each game, and the launcher that was opened for it: the topmost window goes, and the focus to the next."""
    for _ in range(4):
        machine.press("ctrl+w")
    machine.settle()


def figures():
    with booted() as machine:
        machine.launch(LAUNCHER)
        intro, change = map(max, zip(*(fade_rates(machine) for _ in range(RUNS))))
        yield Figure("the start screen's intro", intro, "frames/s", at_least=50)
        yield Figure("fading from the start screen to chess", change, "frames/s", at_least=50)

        # The other loads of a shared host come and go from one span of 3 s to the next far more than a few idle
        # windows weigh, and only ever add to what QEMU uses: so the spans with and without the games take turns,
        # and each side is the least of its own.
        without_games = [processor_share(machine)]
        for kind, move in ((Chess, ("e2", "e4")), (Checkers, ("22", "18"))):
            game = kind(machine, "2")
            yield Figure(f"a slide in {kind.NAME}", max(slide_rate(game, *move) for _ in range(RUNS)), "frames/s", at_least=50)
        with_games = [processor_share(machine)]
        for _ in range(RUNS - 1):
            close_games(machine)
            without_games.append(processor_share(machine))
            for kind in (Chess, Checkers):
                kind(machine, "2")
            with_games.append(processor_share(machine))
        yield Figure("host processor used with both games idle", min(with_games), "%",
                     peer="without them", peer_value=min(without_games), at_most=1.5)
