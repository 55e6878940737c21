"""How many times faster than the interpreter the compiled code is in each scene, under software emulation."""

import statistics

from measure import Figure, booted
from race_window import SCENES, Race

SAMPLES = 7


def figures():
    with booted(files={"settings": "welcome=no\n"}) as machine:
        race = Race(machine)
        for scene in SCENES:
            race.choose(scene)
            ratios = [machine.wait_until(race.ratio, "a ratio") for _ in range(SAMPLES)]
            yield Figure(f"compiled against interpreted, {scene}", statistics.median(ratios), "times")
