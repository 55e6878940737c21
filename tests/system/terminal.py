"""A terminal window on a Machine, worked by its keys and read off the screen."""

import re

from machine import PATIENCE

CLIENT_AREA = (0, 34, 1270, 638)
PROMPT = re.compile(r"(ruby>|ts>|ts\*)")
# A program that takes every slice the scheduler gives it, for the files of a machine that run_beside_a_spinner uses.
SPINNER = {"spin.rb": "Serial.log('spinning'); x = 0; loop { x += 1 }"}


class Terminal:
    """Opens one and maximizes it, so that no line wraps and nothing else is in the way."""

    def __init__(self, machine):
        self.machine = machine
        window = machine.launch("Terminal")
        machine.double_click(*window.at(window.width // 2, -10))
        machine.wait_for_text("Type help, or irb", "MONO", region=(0, 34, 200, 200))
        machine.move(1275, 600)

    def lines(self):
        return self.machine.read_mono(CLIENT_AREA)

    def start(self, line):
        """Enters a line on an empty screen."""
        self.machine.press("ctrl+l")
        self.machine.type(line + "\n")
        self.machine.settle()

    def finish(self, patience=PATIENCE):
        """Waits for the prompt, and answers what stands between it and the first line."""
        def prompted():
            lines = self.lines()
            return lines if len(lines) > 1 and PROMPT.fullmatch(lines[-1].strip()) else None

        return self.machine.wait_until(prompted, "the prompt", patience=patience)[1:-1]

    def enter(self, line, patience=PATIENCE):
        self.start(line)
        return self.finish(patience)

    def wait_for(self, pattern):
        """Waits for a line in which the regular expression matches, and answers the match."""
        return self.machine.wait_until(lambda: re.search(pattern, "\n".join(self.lines()), re.MULTILINE), pattern)


def run_beside_a_spinner(machine, program):
    """Starts the program in a Terminal of its own once the spinner runs in another."""
    Terminal(machine).start("run spin.rb")
    machine.wait_for_log("^spinning$")
    Terminal(machine).start(f"run {program}")
