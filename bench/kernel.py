"""What the tick and preemption cost, under software emulation."""

import time

from measure import Figure, started
from probe_machine import ask, ready

LOOP = """Probe.alarms = %s; started = Probe.micros; i = 0; i += 1 while i < 3_000_000;
          took = Probe.micros - started; Probe.alarms = true; took"""


def tick_drift(machine):
    def reading():
        return int(ask(machine, "Probe.ticks")) / 100, time.monotonic()

    ticks_before, before = reading()
    time.sleep(5)
    ticks_after, after = reading()
    return 100 * abs((ticks_after - ticks_before) / (after - before) - 1)


def figures():
    for timer in ("auto", "pit"):
        with started(image="probe", append=f"timer={timer}") as machine:
            yield Figure(f"ticks against real time, timer={timer}", tick_drift(ready(machine)), "%", at_most=2)

    with started(image="probe") as machine:
        ready(machine)
        runs = [[int(ask(machine, LOOP % alarms)) / 1000 for alarms in ("true", "false")] for _ in range(7)]
        preempted, alone = map(min, zip(*runs))
        yield Figure("a Ruby loop, preempted", preempted, "ms", peer="without alarms", peer_value=alone, at_most=1.1)
