"""What the tick, preemption and an idle desktop cost, under software emulation."""

import time

from lan import plugged_into
from measure import Figure, booted, started
from probe_machine import ask, ready
from recording import CARDS as SOUND_CARDS

# What scripts/run gives the desktop.
DEVICES = [*plugged_into("user,restrict=on", "e1000e"), "-audiodev", "none,id=recorder", *SOUND_CARDS["AC97"]]
LOOP = """Probe.alarms = %s; started = Probe.micros; i = 0; i += 1 while i < 3_000_000;
          took = Probe.micros - started; Probe.alarms = true; took"""


def tick_drift(machine):
    def reading():
        return int(ask(machine, "Probe.ticks")) / 100, time.monotonic()

    ticks_before, before = reading()
    time.sleep(5)
    ticks_after, after = reading()
    return 100 * abs((ticks_after - ticks_before) / (after - before) - 1)


def idle_share(machine):
    """Of one host core, while the desktop waits for input with only its clock and its devices to keep."""
    machine.settle()
    used, before = machine.cpu_seconds(), time.monotonic()
    time.sleep(5)
    return 100 * (machine.cpu_seconds() - used) / (time.monotonic() - before)


def figures():
    for timer in ("auto", "hpet", "rtc", "pit"):
        with started(image="probe", append=f"timer={timer}") as machine:
            yield Figure(f"ticks against real time, timer={timer}", tick_drift(ready(machine)), "%", at_most=2)

    with started(image="probe") as machine:
        ready(machine)
        runs = [[int(ask(machine, LOOP % alarms)) / 1000 for alarms in ("true", "false")] for _ in range(7)]
        preempted, alone = map(min, zip(*runs))
        yield Figure("a Ruby loop, preempted", preempted, "ms", peer="without alarms", peer_value=alone, at_most=1.1)

    with booted(disk="ide", extra=DEVICES) as machine:
        yield Figure("host processor, idle desktop with disk, network and sound", idle_share(machine), "%", at_most=5)
