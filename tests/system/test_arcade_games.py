"""Rock Paper Scissors, Skerrit-Mice, Gem Miner and Roda Rav, played to their ends and shown at their smallest."""

import itertools

import numpy

from desktop import OUT_OF_THE_WAY

ACCENT, CAVE_GEM = (0xE5, 0x24, 0x5E), (0x38, 0xD6, 0xC4)
SIDE, RUBIES, FIRST_DIG = 9, 10, (4, 4)
FIELD = list(itertools.product(range(SIDE), repeat=2))


def test_rock_paper_scissors_and_the_mice(boot):
    machine = boot()
    machine.launch("Rock Paper Scissors")
    machine.press("enter")
    machine.wait_for_text("Choose Rock, Paper, or Scissors.")
    machine.type("rpsr")
    machine.click_text("Paper", "SMALL")
    machine.wait_for_text("Match over: 1-2-2 0x48f2082f6ae60e09")
    machine.press("ctrl+w", "ctrl+w")

    machine.launch("Skerrit-Mice")
    machine.press("enter")
    machine.wait_for_text("Crumbs 129")
    machine.wait_for_text("Skerrit-Mice  •  Demo · seed C0FFEE")
    machine.press("right")
    machine.wait_for_text("Crumb! +10")
    for key in "ad" * 50:
        machine.press(key)
    machine.wait_for_text("Game over. N or New Game starts again.")
    machine.click_text("New Game", "UI")
    machine.wait_for_text("Crumbs 129")


def test_the_mice_gem_miner_and_roda_rav_at_their_first_size_and_their_smallest(boot):
    machine = boot()
    window = machine.launch("Skerrit-Mice")
    machine.press("enter")
    machine.wait_for_text("Skerrit-Mice  •  Demo · seed C0FFEE", "SMALL", window.region)
    score_icon = window.at(22, 24)
    machine.wait_until(lambda: machine.screenshot().getpixel(score_icon) == ACCENT, "the board faded in")
    machine.screenshot("mice.png")
    smallest = machine.shrink_to_smallest(window, 560)
    machine.wait_for_text("Eat all crumbs", "SMALL", smallest)
    machine.screenshot("mice_smallest.png")
    machine.press("ctrl+w")

    # The smallest window has no room for the header's buttons: it keeps the texts at both ends whole, and the keys.
    games = [("Gem Miner", 512, "Right click or F stakes a ruby.", ("0:00", "TITLE")),
             ("Roda Rav", 480, "W A S D", ("Best 0", "BOLD"))]
    for name, height, status, (end_text, font) in games:
        window = machine.launch(name)
        machine.wait_for_text(status, "UI", window.region)
        file_name = name.lower().replace(" ", "_")
        machine.screenshot(f"{file_name}.png")
        smallest = machine.shrink_to_smallest(window, height)
        machine.wait_for_text(end_text, font, smallest)
        machine.screenshot(f"{file_name}_smallest.png")
        machine.press("ctrl+w")


def buried_fields(seed):
    """The rubies of one small field after another, each first dug in its middle."""
    while True:
        rubies = set()
        while len(rubies) < RUBIES:
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            row, column = divmod((seed >> 8) % len(FIELD), SIDE)
            if max(abs(column - FIRST_DIG[0]), abs(row - FIRST_DIG[1])) > 1:
                rubies.add((column, row))
        yield rubies


def win_a_dig(machine):
    """A first dig gives away its rubies, they give away the dice's seed, and that gives away the second field."""
    window = machine.launch("Gem Miner")

    def middle(cell):
        return window.at(141 + 45 * cell[0], 87 + 45 * cell[1])

    def dig(cells):
        for cell in [FIRST_DIG, *cells]:
            machine.click(*middle(cell))
        machine.move(*OUT_OF_THE_WAY)
        machine.settle()

    dig(FIELD)
    machine.wait_for_text("N digs again.")
    picture = machine.screenshot()
    shown = {cell for cell in FIELD if picture.getpixel((middle(cell)[0] - 5, middle(cell)[1])) == ACCENT}
    fields = next(fields for fields in map(buried_fields, range(100_000)) if next(fields) == shown)
    machine.press("n")
    dig(set(FIELD) - next(fields))
    machine.wait_for_text("All 10 rubies are safe")


def score_in_a_run(machine):
    """New runs until one has its gem straight ahead or to one side, so that it takes one key and no timing."""
    window = machine.launch("Roda Rav")
    left, top = window.at(14, 58)

    def way_to_the_gem():
        machine.press("n")
        machine.settle()
        cave = numpy.asarray(machine.screenshot())[top + 12:top + 384:24, left + 12:left + 624:24]
        (row, column), = numpy.argwhere((cave == CAVE_GEM).all(axis=2))
        if column == 6:
            return "up" if row < 8 else "down"
        return "right" if row == 8 and column > 6 else None

    machine.press(machine.wait_until(way_to_the_gem, "a gem in line with the runner"))
    machine.wait_for_text("N or Enter starts a new run.")


def test_the_best_time_and_the_best_score_survive_a_reboot(boot):
    machine = boot(files={"settings": "welcome=no\n", "gem-miner.best": "Large=312"})
    win_a_dig(machine)
    score_in_a_run(machine)
    saved = machine.wait_for_files(lambda files: "roda-rav.best" in files and b"Small" in files["gem-miner.best"])
    assert saved["gem-miner.best"].endswith(b"\nMedium=0\nLarge=312")

    machine = boot(disk="ide")
    machine.launch("Roda Rav")
    machine.wait_for_text(f"Best {saved['roda-rav.best'].decode()}")
    assert machine.files()["gem-miner.best"] == saved["gem-miner.best"]
