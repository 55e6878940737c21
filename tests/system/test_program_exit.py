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


# A spinning at_exit or trap of EXIT is preempted as the program's code is, and Ctrl+C stops it; the blocks after it
# still run, and the Terminal has its prompt back.
def test_a_spinning_at_exit_is_preempted_and_stopped_by_ctrl_c(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, **SPINNING})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    for name in SPINNING:
        terminal.start(f"run {name}")
        machine.wait_for_log("^holding$")
        assert_ticking(machine)
        machine.press("ctrl+c")
        assert re.search("Interrupt", "".join(terminal.finish())), name
        machine.wait_for_log("^gone on$")
        assert_ticking(machine)
