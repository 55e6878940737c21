"""What a program prints goes to its own Terminal, whichever of its tasks prints it, and nowhere once that is closed:
never into another program's Terminal, and never into the system's log."""

import ast
import re

import pytest

from terminal import Terminal
from test_program_exit import NO_WELCOME

# Prints a thousand lines from each of its ends once its Terminal hangs up on it: an adopted task's ensure clause, an
# exit block and a finalizer.
LATE = """loud = ->(what) { 1000.times { |i| puts "late line #{i}" }; Serial.log "printed from #{what}" }
ObjectSpace.define_finalizer(Object.new, proc { loud.("a finalizer") })
at_exit { loud.("an exit block") }
Velmar.sched.adopt("late", Fiber.new do sleep ensure loud.("an ensure") end)
Serial.log "late waits"
sleep
"""


def test_what_a_program_prints_after_its_terminal_closed_is_lost_and_the_log_keeps_none_of_it(boot):
    machine = boot(files={**NO_WELCOME, "late.rb": LATE})
    Terminal(machine).start("run late.rb")
    machine.wait_for_log("^late waits$")
    machine.press("ctrl+w")
    ends = ["an ensure", "an exit block", "a finalizer"]
    machine.wait_until(lambda: all(re.search(f"^printed from {end}$", machine.log, re.M) for end in ends), "the ends")
    assert "late line" not in machine.log
    assert Terminal(machine).enter("echo on") == ["on"]


# Each waits until the other Terminal has run its command, then prints a line of its name.
AFTER_B = 'sleep 0.02 until Serial.lines.include?("shell: echo b")'
ECHOER = f"""class Echoer < App
  def title = "Echoer"

  def initialize
    Velmar.sched.adopt("app task", Fiber.new {{ {AFTER_B}; puts "from the app's task"; Serial.log "printed the app's task" }})
  end

  def tick
    return if @told || !Serial.lines.include?("shell: echo b")
    @told = true
    puts "from the app's tick"
    Velmar.sched.adopt("tick task", Fiber.new {{ puts "from a task of the app's tick"; Serial.log "printed its task" }})
    Serial.log "printed the app's tick"
    Velmar.wm.close(window)
  end
end
"""
PRINTS = f"""after_b = -> {{ {AFTER_B} }}
Velmar.launch("Echoer")
Velmar.sched.adopt("adopted", Fiber.new {{ after_b.(); puts "from the adopted task"; Serial.log "printed the adopted task" }})
$kept = Object.new
ObjectSpace.define_finalizer($kept, proc {{ puts "from the finalizer"; Serial.log "printed the finalizer" }})
at_exit {{ puts "from at_exit"; Serial.log "printed at_exit" }}
Serial.log "prints waits"
after_b.()
"""
FROM = ["the adopted task", "at_exit", "the finalizer", "the app's task", "the app's tick", "a task of the app's tick"]


def test_the_tasks_of_a_program_without_windows_print_into_its_own_terminal_and_not_into_another(boot):
    machine = boot(files={**NO_WELCOME, "echoer.rb": ECHOER, "prints.rb": PRINTS})
    a = Terminal(machine)
    a.enter("install echoer.rb")
    a.start("run prints.rb")
    machine.wait_for_log("^prints waits$")
    b = Terminal(machine)
    assert b.enter("echo b") == ["b"]
    printed = ["the adopted task", "at_exit", "the finalizer", "the app's task", "the app's tick", "its task"]
    machine.wait_until(lambda: all(re.search(f"^printed {what}$", machine.log, re.M) for what in printed), "the prints")
    b_lines = b.lines()
    machine.press("alt+tab")
    a.wait_for("^ran prints.rb in")
    a_lines = a.lines()
    landed = {what: [name for name, lines in (("A", a_lines), ("B", b_lines)) if f"from {what}" in lines]
              for what in FROM}
    assert landed == {what: ["A"] for what in FROM}


TALKER = """class Talker < App
  def title = "Talker"

  def tick
    return if @told
    @told = true
    puts "talker says"
    Velmar.sched.adopt("talker task", Fiber.new { puts "talker's task says"; Serial.log "printed the talker's task" })
  end
end
"""


def test_an_app_opened_from_the_start_menu_prints_into_the_log_and_no_terminal(boot):
    machine = boot(files={**NO_WELCOME, "talker.rb": TALKER})
    terminal = Terminal(machine)
    assert terminal.enter("install talker.rb") == ["Installed talker.rb: it is in the start menu and on the desktop"]
    machine.launch("Talker")
    machine.wait_for_log("^printed the talker's task$")
    machine.wait_until(lambda: re.search("^talker says$", machine.log, re.M), "the app's line")
    assert re.search("^talker's task says$", machine.log, re.M)
    machine.press("ctrl+w")
    assert not any("says" in line for line in terminal.lines())


# A program that logs without end, from a Terminal or as an app that has none, pushes out its own oldest lines only:
# the system's own lines, a task of another program that failed among them, stay among the lines that the log keeps.
FLOODS = {
    "Serial.log": 'i = 0; loop { Serial.log("flood #{i += 1}") }',
    "puts": """class Flooder < App
  def title = "Flooder"

  def initialize
    Velmar.sched.adopt("flooder", Fiber.new { i = 0; loop { puts "flood #{i += 1}" } })
  end
end
""",
}
FAILS = 'Velmar.sched.adopt("doomed", Fiber.new { raise "on purpose" }); sleep 0.2'
KEPT = 'puts Serial.lines.grep(/^task doomed: /).size, Serial.lines.grep(/^\\[program \\d+\\] flood \\d+$/).size >= 50'


def flooded(machine):
    return max(map(int, re.findall(r"^flood (\d+)$", machine.log, re.M)), default=0)


@pytest.mark.parametrize("how", FLOODS)
def test_a_program_that_floods_the_log_leaves_the_systems_lines_kept(boot, how):
    machine = boot(files={**NO_WELCOME, "flood.rb": FLOODS[how], "fails.rb": FAILS, "kept.rb": KEPT})
    machine.tolerate("^task doomed: RuntimeError: on purpose")
    if how == "puts":
        Terminal(machine).enter("install flood.rb")
        machine.launch("Flooder")
    else:
        Terminal(machine).start("run flood.rb")
    machine.wait_until(lambda: flooded(machine) > 0, "the flood")
    terminal = Terminal(machine)
    terminal.enter("run fails.rb")
    machine.wait_for_log("^task doomed: RuntimeError: on purpose")
    after = flooded(machine)
    machine.wait_until(lambda: flooded(machine) > after + 1000, "a thousand lines more")
    assert terminal.enter("run kept.rb")[:2] == ["1", "true"]


# A program's text, logged or printed where it has no Terminal, is split at its line ends into lines that each begin
# with the mark that names the program, its control characters written out: a line of it that reads as the system's
# own (a finalizer that failed) or as another program's passes for neither, on the serial line or among the lines kept.
FORGERY = r"hello\ntask finalizers: RuntimeError: forged\r\e[2J\n[program 1] not its\nforged"
FORGES = {
    "Serial.log": f'Serial.log("{FORGERY}")',
    "puts": f"""class Forger < App
  def title = "Forger"

  def initialize
    Velmar.sched.adopt("forger", Fiber.new {{ puts "{FORGERY}" }})
  end
end
""",
}
FORGED_KEPT = 'Serial.log("kept " + Serial.lines.grep(/hello|forged|not its/).inspect)'


@pytest.mark.parametrize("how", FORGES)
def test_a_programs_lines_are_marked_as_its_own_and_pass_for_no_others(boot, how):
    machine = boot(files={**NO_WELCOME, "forge.rb": FORGES[how], "kept.rb": FORGED_KEPT})
    if how == "puts":
        Terminal(machine).enter("install forge.rb")
        machine.launch("Forger")
    else:
        Terminal(machine).enter("run forge.rb")
    machine.wait_for_log("^forged$")
    marked = re.findall(r"^(?:\[program (\d+)\] )?(.*(?:hello|forged|not its).*)$", machine.marked_log, re.M)
    numbers = {number for number, _ in marked}
    assert len(numbers) == 1 and "" not in numbers, marked
    mark = f"[program {numbers.pop()}] "
    lines = [mark + "hello", mark + r"task finalizers: RuntimeError: forged\r\e[2J", mark + "[program 1] not its"]
    assert [mark + line for _, line in marked] == lines + [mark + "forged"]
    Terminal(machine).enter("run kept.rb")
    assert ast.literal_eval(machine.wait_for_log(r"^kept (.*)$").group(1)) == lines + [mark + "forged"]


# What the system logs of a program's doing, each of a thousand tasks that failed, counts in that program's part of
# the lines kept: another program's failure and the system's own lines stay.
DOOMED = 'Velmar.sched.adopt("doomed", Fiber.new { raise "on purpose" }) while (@made = @made.to_i + 1) <= 1000'
VICTIM = 'Velmar.sched.adopt("victim", Fiber.new { raise "its own" }); sleep 0.2'
VICTIM_KEPT = ('puts Serial.lines.grep(/^task doomed: /).size >= 50, '
               'Serial.lines.include?("task victim: RuntimeError: its own"), '
               'Serial.lines.include?("Velmar: first frame")')


def test_a_program_whose_tasks_fail_by_the_thousand_leaves_anothers_failure_and_the_systems_lines_kept(boot):
    machine = boot(files={**NO_WELCOME, "doomed.rb": DOOMED, "victim.rb": VICTIM, "kept.rb": VICTIM_KEPT})
    machine.tolerate("^task (doomed|victim): RuntimeError: (on purpose|its own)")
    terminal = Terminal(machine)
    terminal.enter("run victim.rb")
    machine.wait_for_log("^task victim: RuntimeError: its own")
    terminal.enter("run doomed.rb")
    machine.wait_until(lambda: machine.log.count("task doomed: RuntimeError: on purpose") >= 1000, "the failures")
    assert terminal.enter("run kept.rb")[:3] == ["true", "true", "true"]
