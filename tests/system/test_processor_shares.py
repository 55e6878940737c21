"""Each program's share of the processor in the booted image: a ticker's short sleeps beside programs that spin."""

import re

import pytest
from machine import INSTRUCTION_CLOCK
from terminal import Terminal
from test_program_exit import NO_WELCOME

# Sleeps of two ticks, each logged with the ticks that it lasted. The spinners keep the instruction clock counting.
TICKER = """Serial.log("ticking")
loop do
  before = Port.ticks
  sleep 0.02
  Serial.log("slept #{Port.ticks - before}")
end
"""
SPIN = "Serial.log('spinning'); loop {}"
ADOPTS = f"Velmar.sched.adopt('spinner', Fiber.new {{ {SPIN} }})"
# An app whose first tick adopts a spinner, one whose `initialize` does, and so does each object that a build of it
# makes, and one whose call spins.
APPS = {
    "adopter.rb": f"class Adopter < App\n  def title = 'Adopter'\n  def tick = @adopted ||= {ADOPTS}\nend\n",
    "starter.rb": f"class Starter < App\n  def title = 'Starter'\n  def initialize = (super; {ADOPTS})\nend\n",
    "caller.rb": f"class Caller < App\n  def title = 'Caller'\n  def open_file(_) = ({SPIN})\nend\n",
}
# What spins beside the ticker, and in how many tasks: each kind a program run in a Terminal of its own, or an app
# opened from the start menu, whose installing builds it as the machine starts (the Starter only where it is opened).
MENU = ("Adopter", "Starter")
SPINNERS = {
    "a Terminal program": ([SPIN], 1),
    "a task that a program adopted": ([f"{ADOPTS}; sleep"], 1),
    "four tasks of one program": ([f"4.times {{ {ADOPTS} }}; sleep"], 4),
    "the finalizer of a program": (["ObjectSpace.define_finalizer(Object.new, ->(_) { " + SPIN + " }); GC.start; sleep"],
                                   1),
    "an app's task, of the program that launched it": (["Velmar.launch('Adopter'); sleep"], 1),
    "an app's task, opened from the start menu": (["Adopter"], 1),
    "an app's task from its initialize, opened from the start menu": (["Starter"], 2),
    "a live app's call": (["Velmar.launch('Caller').open_file('x')"], 1),
    "several at once": ([SPIN, SPIN, f"4.times {{ {ADOPTS} }}; sleep", "Velmar.launch('Caller').open_file('x')"], 7),
}
SLEEPS = 30


# Whatever spins and however many tasks it spins in, a sleep of two ticks lasts three at most: the ticker is stepped at
# the first alarm after its time. It waited for the spinners' slices to go round, each program's and each task's.
@pytest.mark.parametrize("kind", SPINNERS)
def test_a_sleep_lasts_its_time_beside_any_spinner(boot, kind):
    kinds, spinning = SPINNERS[kind]
    sources = {f"{number}.rb": source for number, source in enumerate(kinds) if source not in MENU}
    installed = ["adopter.rb", "caller.rb", *(["starter.rb"] if "Starter" in kinds else [])]
    machine = boot(files={**NO_WELCOME, **APPS, **sources, "t.rb": TICKER, "installed-apps": "\n".join(installed)},
                   extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run t.rb")
    machine.wait_for_log("^ticking$")
    for number, source in enumerate(kinds):
        if source not in MENU:
            Terminal(machine).start(f"run {number}.rb")
        else:
            machine.launch(source)
    machine.wait_until(lambda: len(re.findall("^spinning$", machine.log, re.MULTILINE)) >= spinning, "the spinners")
    start = len(machine.log)
    sleeps = lambda: list(map(int, re.findall(r"^slept (\d+)$", machine.log[start:], re.MULTILINE)))
    machine.wait_until(lambda: len(sleeps()) >= SLEEPS, "the ticker's sleeps")
    assert max(sleeps()[:SLEEPS]) <= 3, sleeps()
