"""What a program leaves for its exit, and what it traps, are its own, as a process's are under Linux."""

import re
import shutil
import subprocess

import pytest

from terminal import Terminal
from test_live import TERMINAL_TICKER, assert_ticking

NO_WELCOME = {"settings": "welcome=no\n"}
# Serial.log, for the same file under the host's Ruby.
ON_THE_HOST = "module Serial; def self.log(text) = puts(text); end\n"

# What runs at the exit, and in which order: the trap of EXIT, the at_exit and END blocks, the last first, one that
# raises and one that exits among them.
EXITS = """at_exit { Serial.log("exit a") }
END { Serial.log("exit b") }
trap("EXIT") { Serial.log("exit c") }
at_exit { Serial.log("exit d"); exit 3 }
at_exit { Serial.log("exit e"); raise "in at_exit" }
Serial.log("main ends")
"""
# What a fresh process answers of its traps, after a program that trapped them all.
TRAPPING = """big = "t" * 40_000_000
trap("INT") { big.size }
trap("USR1") { 1 }
trap("TERM", "IGNORE")
trap("EXIT") { Serial.log("exit of the trapping program") }
Serial.log("trapped")
"""
FRESH = """Serial.log("fresh " + [trap("INT") {}, trap("USR1") {}, trap("TERM") {}, trap("EXIT") {}, trap("INT") {},
  trap("USR2", "SYSTEM_DEFAULT"), trap("USR2") {}, trap("PIPE") {}, trap("HUP", "EXIT"), trap("HUP") {}].inspect)
Serial.log("ids " + [Process.setpriority(Process::PRIO_PROCESS, 0, 0), Process.getpriority(Process::PRIO_PROCESS, 0),
  Process.euid = 0, Process.uid = 0, Process.egid = 0, Process.gid = 0].inspect)
"""


def logged(log, pattern):
    """The lines, with procs shown without their addresses and files."""
    return [re.sub(r"#<Proc:[^>]*>", "#<Proc>", line) for line in re.findall(pattern, log, re.MULTILINE)]


def on_the_host(source):
    ruby = shutil.which("ruby")
    if not ruby:
        pytest.skip("no ruby on the host")
    return subprocess.run([ruby, "-e", ON_THE_HOST + source], capture_output=True, text=True).stdout


# The three kinds of block run at the program's end, in the order and with the output that Ruby under Linux has for
# the same file; then a program after one that trapped everything finds
# a fresh process's traps, and the trapping program's trap of EXIT ran at its own end, and no other's.
def test_a_programs_exit_runs_its_own_blocks_and_traps_as_under_linux(boot):
    machine = boot(files={**NO_WELCOME, "exits.rb": EXITS, "trapping.rb": TRAPPING, "fresh.rb": FRESH})
    machine.tolerate(r"^exits\.rb:")
    terminal = Terminal(machine)
    terminal.enter("run exits.rb")
    pattern = r"^(?:exit \w|main ends)$"
    assert logged(machine.log, pattern) == logged(on_the_host(EXITS), pattern)
    terminal.enter("run trapping.rb")
    assert logged(machine.log, "^exit of the trapping program$") == ["exit of the trapping program"]
    terminal.enter("run fresh.rb")
    assert logged(machine.log, "^(?:fresh|ids) .*$") == logged(on_the_host(FRESH), "^(?:fresh|ids) .*$")


# At the prompt the blocks are the session's, and run when it exits, as irb runs them.
def test_the_prompts_blocks_run_when_its_session_exits(boot):
    machine = boot(files=NO_WELCOME)
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.enter('at_exit { Serial.log("the session exits") }')
    terminal.enter("1 + 1")
    assert not re.search("^the session exits$", machine.log, re.MULTILINE)
    terminal.start("exit")
    machine.wait_for_log("^the session exits$")


BIG = 'big = "x" * 50_000_000\nat_exit { big.size }\n'


# What a program's blocks hold comes back at its end: run after run of 50 MB held by an at_exit fits in the machine.
def test_what_at_exit_holds_comes_back_at_the_programs_end(boot):
    machine = boot(files={**NO_WELCOME, "big.rb": BIG})
    terminal = Terminal(machine)
    for _ in range(8):
        assert re.search(r"ran big\.rb", "".join(terminal.enter("run big.rb")))
    Terminal(machine)


SPINNING = {"at_exit.rb": 'at_exit { Serial.log("gone on") }\nat_exit { Serial.log("holding"); loop {} }\n',
            "trap.rb": 'at_exit { Serial.log("gone on") }\ntrap("EXIT") { Serial.log("holding"); loop {} }\n'}


def each_stopped_once(boot, programs):
    """Runs each program in a Terminal beside a ticker and presses Ctrl+C once it logs "holding": yields the machine,
    the program's name and what its Terminal showed. The ticker goes on all along."""
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, **programs})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    for name in programs:
        terminal.start(f"run {name}")
        machine.wait_for_log("^holding$")
        assert_ticking(machine)
        machine.press("ctrl+c")
        yield machine, name, "".join(terminal.finish())
        assert_ticking(machine)


# A spinning at_exit or trap of EXIT is preempted as the program's code is, and Ctrl+C stops it; the blocks after it
# still run, and the Terminal has its prompt back.
def test_a_spinning_at_exit_is_preempted_and_stopped_by_ctrl_c(boot):
    for machine, name, shown in each_stopped_once(boot, SPINNING):
        assert re.search("Interrupt", shown), name
        machine.wait_for_log("^gone on$")


# A $stderr whose write spins, logging "holding" first or not, and an error whose method spins so.
SPINNING_STDERR = "o = Object.new; def o.write(*) = ({}loop {{ }}); $stderr = o\n"
QUIET_STDERR, HOLDING_STDERR = SPINNING_STDERR.format(""), SPINNING_STDERR.format("Serial.log('holding'); ")
SPINNING_ERROR = "e = RuntimeError.new('x'); def e.{} = (Serial.log('holding'); loop {{ }})\n"
# Programs whose end meets what they made to spin, under $DEBUG or not, with the Ctrl+C in their code, in an at_exit
# block, in their trap of EXIT, or while an at_exit's error is raised or told.
HIJACKED_ENDS = {
    "debug.rb": "$DEBUG = true\n" + QUIET_STDERR + "at_exit { }\nSerial.log('holding'); loop { }\n",
    "debug_at_exit.rb": "$DEBUG = true\n" + QUIET_STDERR + "at_exit { Serial.log('holding'); loop { } }\n",
    "trap.rb": QUIET_STDERR + "trap('EXIT') { Serial.log('holding'); loop { } }\n",
    "told.rb": HOLDING_STDERR + "at_exit { raise 'x' }\n",
    "message.rb": SPINNING_ERROR.format("message") + "at_exit { raise e }\n",
    "debug_backtrace.rb": "$DEBUG = true\nat_exit { Serial.log('done') }\n" + SPINNING_ERROR.format("backtrace")
                          + "at_exit { raise e }\n",
}


# Wherever a program's end runs its methods, one Ctrl+C stops them and ends the program, whose Terminal tells it, and
# the system's own telling of the stop runs none of them: the ticker in another Terminal goes on all along.
def test_one_ctrl_c_ends_a_program_wherever_its_end_spins(boot):
    for machine, name, shown in each_stopped_once(boot, HIJACKED_ENDS):
        assert "Ctrl+C" in shown, name
    machine.wait_for_log("^done$")


# What the file of an installed app kept in a global while its build failed at boot comes back: a program after it has
# the memory, and finds the global never assigned. What a program that ran to its end left in one is the next one's.
KEEPS_IN_A_GLOBAL = '$kept = []; 150.times { $kept << "k" * 1_000_000 }; print $kept.size'
HOG_APP = 'class Hog < App\n  $hog = []\n  200.times { $hog << "h" * 1_000_000 }\n  def title = "Hog"\nend\n'


def test_what_a_failed_build_kept_in_globals_comes_back(boot):
    machine = boot(files={**NO_WELCOME, "keep.rb": KEEPS_IN_A_GLOBAL, "hog.rb": HOG_APP, "installed-apps": "hog.rb",
                          "asks.rb": "print [defined?($hog), $kept.size].inspect; $kept = nil"})
    assert machine.wait_for_log("^installed app hog.rb: (.*)$")[1] == "NoMemoryError: failed to allocate memory"
    terminal = Terminal(machine)
    assert terminal.enter("run keep.rb")[0] == "150"
    assert terminal.enter("run asks.rb")[0] == "[nil, 150]"
    assert terminal.enter("run keep.rb")[0] == "150"


# However much the programs hold, the desktop keeps what it needs for its own work: with every byte that a program can
# take taken, in pieces of a megabyte, of a page and of one object, and held by a program that goes on, the start menu
# opens a Terminal, whose ps and kill end the program; and what it held is had again. The ticker in another Terminal
# goes on all along. NoMemoryError may come anywhere in a program that holds everything: it takes again from there.
HOLDS_ALL = """held = []
pieces = [-> { "h" * 1_000_000 }, -> { "h" * 4_096 }, -> { [1, 2, 3] }]
taken = 0
begin
  while taken < pieces.size
    begin
      loop { held << pieces[taken].call }
    rescue NoMemoryError
      taken += 1
    end
  end
  Serial.log("holding all")
rescue NoMemoryError
  retry
end
sleep
"""


def test_a_program_that_holds_every_byte_it_can_leaves_the_desktop_its_own(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "hold.rb": HOLDS_ALL, "keep.rb": KEEPS_IN_A_GLOBAL})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run hold.rb")
    machine.wait_for_log("^holding all$")
    assert_ticking(machine)
    terminal = Terminal(machine)
    pid = next(re.match(r"\s*(\d+)", line)[1] for line in terminal.enter("ps") if "run hold.rb" in line)
    terminal.enter(f"kill {pid}")
    assert not any("run hold.rb" in line for line in terminal.enter("ps"))
    assert_ticking(machine)
    assert terminal.enter("run keep.rb")[0] == "150"
    Terminal(machine)
