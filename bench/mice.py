"""What a turn of the mice game costs under software emulation, from its key to the screen."""

from measure import Figure, booted

# The mouse can pace its corner for 95 turns before the game is over.
TURNS, GAMES = 80, 5


def processor_ms_for_each(machine, action):
    """Every post takes a frame of its own."""
    seconds = 0
    for _ in range(GAMES):
        machine.press("n")
        machine.settle()
        before = machine.cpu_seconds()
        for turn in range(TURNS):
            action(turn)
        seconds += machine.cpu_seconds() - before
    return 1000 * seconds / (TURNS * GAMES)


def figures():
    with booted() as machine:
        machine.launch("Skerrit-Mice")
        machine.press("enter")
        machine.wait_for_text("Crumbs 129")
        turn = processor_ms_for_each(machine, lambda turn: machine.press("da"[turn % 2]))
        yield Figure("a frame with a turn of the mice game", turn, "ms", at_most=10)
        yield Figure("a frame without one", processor_ms_for_each(machine, lambda _: machine.settle()), "ms")
