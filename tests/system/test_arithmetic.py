"""Ruby's arithmetic in the booted image answers as under Linux, however the alarms interrupt it."""

import re

from terminal import SPINNER, run_beside_a_spinner

NO_WELCOME = {"settings": "welcome=no\n"}
# Numbers of more than 10,000 digits are divided without the interpreter's lock, and each alarm stops the division
# between two steps so that the trap runs, and may preempt the program, before it goes on. These two are of one length,
# so that a division is a single step and an alarm often lands in the last one.
DIVISIONS = """y = ("9" + "ab" * 40_001).to_i(16); x = ("f" + "cd" * 40_001).to_i(16)
ways = {"%" => -> { x % y }, "/" => -> { x / y }, "divmod" => -> { (-x).divmod(y) },
        "remainder" => -> { x.remainder(-y) }}
first = ways.transform_values(&:call)
wrong = Hash.new(0)
started = Port.ticks
1_500.times { ways.each { |name, way| wrong[name] += 1 if way.() != first[name] } }
Serial.log("wrong #{wrong} in #{Port.ticks - started} ticks")
"""


def test_long_divisions_beside_a_spinning_program_answer_as_uninterrupted(boot):
    machine = boot(files={**NO_WELCOME, **SPINNER, "divide.rb": DIVISIONS})
    run_beside_a_spinner(machine, "divide.rb")
    assert machine.wait_for_log(r"^wrong (.*) in \d+ ticks$").group(1) == "{}"
