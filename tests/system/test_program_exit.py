"""What a program leaves for its exit, and what it traps, are its own, as a process's are under Linux."""

import re
import shutil
import subprocess
import tempfile

import pytest

from desktop import TITLE_H
from machine import INSTRUCTION_CLOCK, PATIENCE
from terminal import Terminal
from test_live import SHORT_SLEEPS, TERMINAL_TICKER, assert_ticking

NO_WELCOME = {"settings": "welcome=no\n"}
# In the order that Settings shows them, and that its number keys choose.
WALLPAPERS = ["Aurora", "Sunset Peaks", "Deep Sea", "Honeycomb", "Twilight"]
# Serial.log, for the same file under the host's Ruby; with its output in order among the other streams', or as it is.
AS_IT_IS = "module Serial; def self.log(text) = puts(text); end\n"
ON_THE_HOST = "$stdout.sync = true\n" + AS_IT_IS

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


def on_the_host(source, *words, serial=ON_THE_HOST):
    """What the host's Ruby prints of the file run with the words, in an empty folder and with no input."""
    ruby = shutil.which("ruby")
    if not ruby:
        pytest.skip("no ruby on the host")
    # With every signal as a fresh process finds it where a shell starts it in the foreground: the tests may run where
    # some are ignored, as Ctrl+C is in a job in the background, and the traps that Ruby answers would inherit that.
    with tempfile.TemporaryDirectory() as empty:
        return subprocess.run(["env", "--default-signal", ruby, "-e", serial + source, *words], capture_output=True,
                              text=True, cwd=empty, stdin=subprocess.DEVNULL).stdout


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


# What a program's exit sees of its end in $!, and what exit! leaves unrun, each program alone: the finalizers of its end
# too, and the rest of them where one calls it.
ENDINGS = {
    "raised.rb": 'at_exit { Serial.log("seen #{$!.inspect}") }; raise "boom"',
    "exited.rb": 'END { Serial.log("seen #{$!.inspect} #{$!.status}") }; exit 3',
    "aborted.rb": 'at_exit { Serial.log("seen #{$!.class} #{$!.status}") }; abort',
    "bang.rb": 'at_exit { Serial.log("seen at_exit") }; begin; exit!(3); ensure; Serial.log("seen ensure"); end',
    "process_bang.rb": 'at_exit { Serial.log("seen at_exit") }; Process.exit!(true)',
    "bang_finalized.rb": 'ObjectSpace.define_finalizer($held = Object.new, proc { Serial.log("seen finalizer") }); exit!',
    "bang_in_finalizer.rb": 'at_exit { Serial.log("seen at_exit") }\n'
                            '$held = [1, 2].map { |n| Object.new.tap { ObjectSpace.define_finalizer(_1, proc {\n'
                            '  Serial.log("seen finalizer #{n}"); exit!(4) }) } }',
}


# Each program's exit sees in $! what ended its code, and exit! runs no ensure clause and no exit block, as under
# Linux; the Terminal has its prompt back after each.
def test_a_programs_exit_sees_its_end_and_exit_bang_skips_it_as_under_linux(boot):
    machine = boot(files={**NO_WELCOME, **ENDINGS})
    machine.tolerate(r"^raised\.rb:")
    terminal = Terminal(machine)
    for name, source in ENDINGS.items():
        start = len(machine.log)
        terminal.enter(f"run {name}")
        assert logged(machine.log[start:], "^seen .*$") == logged(on_the_host(source), "^seen .*$"), name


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
            "trap.rb": 'at_exit { Serial.log("gone on") }\ntrap("EXIT") { Serial.log("holding"); loop {} }\n',
            "signal.rb": 'at_exit { Serial.log("gone on") }\ntrap("USR1") { Serial.log("holding"); loop {} }\n'
                         'Process.kill("USR1", $$)\n'}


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


# A spinning at_exit, trap of EXIT or handler of a signal that the program sent itself is preempted as the program's
# code is, and Ctrl+C stops it; the blocks after it still run, and the Terminal has its prompt back.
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


# A fiber that a program adopts, in its code or in an at_exit block: once the program's own task has ended it logs
# "holding", and then sleeps for good.
LEFT_ALONE = ('Velmar.sched.adopt("ax-child", Fiber.new {{ sleep 0.1 while Velmar.sched.tasks.any? {{ _1.name == '
              '"run {}" }}; Serial.log("holding"); begin; loop {{ sleep 0.1 }}; rescue Interrupt; Serial.log("ax-child ends"); end }})')
ADOPTING = {"adopt.rb": LEFT_ALONE.format("adopt.rb") + "\n",
            "adopt_at_exit.rb": f"at_exit {{ {LEFT_ALONE.format('adopt_at_exit.rb')} }}\n"}


# The program goes on while a task that it adopted does, though its own code has ended: its Terminal has no prompt
# until one Ctrl+C ends that task too, and tells the stop.
def test_a_program_lasts_as_long_as_the_tasks_that_it_adopted(boot):
    for machine, name, shown in each_stopped_once(boot, ADOPTING):
        assert "Interrupt: stopped with Ctrl+C" in shown, name
        machine.wait_for_log("^ax-child ends$")


# A program that spins in hundreds of tasks that it adopted, and in its own code; each spinner waits for the last to be
# adopted, so that its program's slices go to the adopting first, and the program logs "spinning" once every one spins
# in its code. The code that they spin in, and how they are ended:
# one Ctrl+C; three, the first rescued and the second leaving them spinning in an ensure clause, each Ctrl+C waiting
# for every task to have had the one before; the window closed on code that rescues every Interrupt; another program
# that kills each of them; and a prompt that adopted them closed.
SPINNERS_IN_HUNDREDS = 300
SPINNING_IN_HUNDREDS = ('$in = 0; {count}.times {{ Velmar.sched.adopt("spinner", Fiber.new {{ sleep 0.01 until $go; '
                        '$in += 1; {body} }}) }}; $go = true; sleep 0.01 until $in == {count}; Serial.log("spinning"); '
                        '{body}')
SPIN = "loop {}"
RESCUE_EVERY_STOP = "loop { begin; loop {}; rescue Interrupt; end }"
ENSURE_AFTER_TWO = ('begin; loop { begin; loop {}; rescue Interrupt; Serial.log("rescued"); end }; ensure; '
                    'Serial.log("ensuring"); loop {}; end')
# Another program logs "none left" once the spinners and the program's own code, or the prompt's line, have ended.
WATCH_THE_SPINNERS = ('names = ["spinner", "irb", "run hundreds.rb"]\n'
                      'spinning = -> { Velmar.sched.tasks.any? { names.include?(_1.name) } }\n'
                      'sleep 0.05 until spinning.(); sleep 0.05 while spinning.(); Serial.log("none left")\n')
KILL_THE_SPINNERS = ('Velmar.sched.tasks.each { Velmar.sched.kill(_1.pid) if _1.name == "spinner" || _1.name == '
                     '"run hundreds.rb" }\n')


def press_ctrl_c_after_each(*patterns):
    def press(machine, start):
        for pattern in patterns:
            machine.press("ctrl+c")
            if pattern:
                count = SPINNERS_IN_HUNDREDS + 1
                machine.wait_until(lambda: len(re.findall(pattern, machine.log[start:], re.MULTILINE)) >= count,
                                   f"{count} lines {pattern}")
    return press


def kill_from_another_terminal(machine, start):
    Terminal(machine).start("run kill.rb")


ENDS_OF_HUNDREDS = {
    "one Ctrl+C": ("run", SPIN, press_ctrl_c_after_each(None)),
    "three Ctrl+C": ("run", ENSURE_AFTER_TWO, press_ctrl_c_after_each("^rescued$", "^ensuring$", None)),
    "its window closed": ("run", RESCUE_EVERY_STOP, lambda machine, start: machine.press("ctrl+w")),
    "killed from another Terminal": ("run", SPIN, kill_from_another_terminal),
    "its prompt's window closed": ("irb", SPIN, lambda machine, start: machine.press("ctrl+w")),
}


# However a program that spins in hundreds of tasks is ended, every one of its tasks ends, in the program's own slices:
# a ticker's sleeps of 20 ms in a program of its own, counted in the ticks of the instruction clock, last six ticks at
# most meanwhile (their own two, a slice of the spinners' program and one of the killer's, and the collection of what
# the killed tasks left), and two to four where nothing else spins. The stop held the machine a tick for each task, 3 s
# here, as each spun on to its next alarm in one slice that never ended; and the first exception that the machine
# threw held it 67 ms.
@pytest.mark.parametrize("end", ENDS_OF_HUNDREDS)
def test_a_program_that_spins_in_hundreds_of_tasks_ends_in_its_own_time(boot, end):
    how, body, ending = ENDS_OF_HUNDREDS[end]
    source = SPINNING_IN_HUNDREDS.format(count=SPINNERS_IN_HUNDREDS, body=body)
    machine = boot(files={**NO_WELCOME, "t.rb": SHORT_SLEEPS, "watch.rb": WATCH_THE_SPINNERS,
                          "kill.rb": KILL_THE_SPINNERS, "hundreds.rb": source + "\n"}, extra=INSTRUCTION_CLOCK)
    machine.tolerate(r"^task spinner: Interrupt: stopped with Ctrl\+C$")
    Terminal(machine).start("run t.rb")
    Terminal(machine).start("run watch.rb")
    terminal = Terminal(machine)
    if how == "irb":
        terminal.enter("irb")
        terminal.start(source)
    else:
        terminal.start("run hundreds.rb")
    machine.wait_for_log("^spinning$")
    start = len(machine.log)
    sleeps = lambda: list(map(int, re.findall(r"^slept (\d+)$", machine.log[start:], re.MULTILINE)))
    machine.wait_until(lambda: len(sleeps()) >= 3, "the ticker's sleeps")
    ending(machine, start)
    machine.wait_for_log("^none left$")
    ended = len(sleeps())
    machine.wait_until(lambda: len(sleeps()) >= ended + 3, "the ticker's sleeps")
    assert max(sleeps()) <= 6, sleeps()


# Exit blocks that double until memory runs out, and a thousand that spin until they are stopped, with Ctrl+C typed as
# the first block runs and again once memory has run out, or the next block runs: the second leaves the rest of them,
# the Terminal tells the stop, the ticker in another Terminal goes on, and a new Terminal opens. Each doubling block
# holds 100 KB, so that memory runs out after some two thousand of them, in a second of the processor: the hundreds of
# thousands of bare blocks that it takes, with the collections among them, hold it for twenty seconds and more, which a
# loaded host stretches past any patience. The first block has two more waiting before it logs, so that the first
# Ctrl+C, which may come as it logs or as the next one begins, before that one has added any, leaves some all the same.
# A block that spun for a fixed time could end before the second Ctrl+C came.
ENDLESS_ENDS = {
    "doubling.rb": ('at_exit { r = -> { held = "x" * 100_000; at_exit { r.(); r.(); held } }; r.(); r.(); Serial.log("block") }',
                    "NoMemoryError"),
    "thousand.rb": ('1000.times { at_exit { Serial.log("block"); loop {} } }', "^block$"),
}


def test_a_second_ctrl_c_leaves_the_rest_of_a_programs_exit_however_its_blocks_multiply(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, **{name: ends[0] for name, ends in ENDLESS_ENDS.items()}})
    machine.tolerate(r"^doubling\.rb:")
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    for name, (_, again) in ENDLESS_ENDS.items():
        start = len(machine.log)
        terminal.start(f"run {name}")
        for pattern in ("^block$", again):
            machine.wait_for_log(pattern)
            machine.press("ctrl+c")
        assert "Ctrl+C" in "".join(terminal.finish()), name
        assert len(re.findall("^block$", machine.log[start:], re.MULTILINE)) <= 2, name
        assert_ticking(machine)
    Terminal(machine)


# Code that rescues the first Ctrl+C and holds on after it, logging "holding" before each wait: in the program's code,
# in a fiber, in a task that it adopted, in an exit block or in a finalizer of its end after code that rescued the
# first. Any line "kept" tells that code ran past the second Ctrl+C, but for an ensure clause, which logs "ensured".
KEEPING = ('begin; Serial.log("holding"); loop {}; rescue Interrupt; end\n'
           'begin; Serial.log("holding"); loop {}; rescue Interrupt; Serial.log("kept"); ensure; Serial.log("ensured"); end\n'
           'Serial.log("kept")\n')
RESCUED_FIRST = 'begin; Serial.log("holding"); loop {}; rescue Interrupt; end\n'
KEPT_PAST_THE_SECOND = {
    "code.rb": ('at_exit { Serial.log("kept") }\n' + KEEPING, True),
    "fiber.rb": (f'at_exit {{ Serial.log("kept") }}\nFiber.new {{\n{KEEPING}}}.resume\n', True),
    "adopted.rb": (f'Velmar.sched.adopt("keeping", Fiber.new {{\n{KEEPING}}})\n', True),
    "exit_block.rb": ('at_exit { Serial.log("kept") }\nat_exit { begin; Serial.log("holding"); loop {}; rescue Interrupt; '
                      'Serial.log("kept"); end }\n' + RESCUED_FIRST, False),
    "finalizer.rb": ('$held = Object.new\nObjectSpace.define_finalizer($held, proc { begin; Serial.log("holding"); '
                     'loop {}; rescue Interrupt; Serial.log("kept"); end })\n' + RESCUED_FIRST, False),
}


# Every Ctrl+C into a program counts, whatever its code rescued: the second leaves the code that kept the first, past
# its rescue clauses, wherever it runs, and what its end had yet to run, while the ticker in another Terminal goes on.
def test_a_second_ctrl_c_leaves_code_that_rescued_the_first_wherever_it_runs(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER,
                          **{name: source for name, (source, _) in KEPT_PAST_THE_SECOND.items()}})
    # The adopted task's end is logged as a task's.
    machine.tolerate(r"^task keeping: Interrupt: stopped with Ctrl\+C$")
    Terminal(machine).start("run t.rb")
    terminal = Terminal(machine)
    for name, (_, ensured) in KEPT_PAST_THE_SECOND.items():
        start = len(machine.log)
        terminal.start(f"run {name}")
        for _ in range(2):
            machine.wait_for_log("^holding$")
            machine.press("ctrl+c")
        assert "Interrupt: stopped with Ctrl+C" in "".join(terminal.finish()), name
        told = re.findall("^(?:kept|ensured)$", machine.log[start:], re.MULTILINE)
        assert told == (["ensured"] if ensured else []), (name, told)
        assert_ticking(machine)


# A method of String's, and three finalizers left for the program's end, each spinning and rescuing every stop, one of
# them with an ensure clause that spins too; what each Ctrl+C waits for, and how many of the finalizers begin. The first
# stops the code, an exit block or a finalizer, whose rescue tells it, the second leaves the rest, the finalizers too
# where it comes in an exit block, and the third ends them, their ensure clause too.
HELD_TO_THE_END = ('class String; def kept_to_the_end = 1; end\n'
                   '$kept = Array.new(3) {{ "x".dup.tap {{ ObjectSpace.define_finalizer(_1, proc {{ Serial.log("finalizer")'
                   '\n  begin; loop {{ begin; loop {{}}; rescue Interrupt => e; Serial.log("rescued #{{e.message}}"); end }}'
                   '\n  ensure; {}; end }}) }} }}\n')
RESCUED = "^rescued stopped with Ctrl\\+C$"
FINALIZERS_AT_THE_END = {
    "rescuing.rb": (HELD_TO_THE_END.format("nil"), ["^finalizer$", RESCUED], 1),
    "ensuring.rb": (HELD_TO_THE_END.format('Serial.log("ensuring"); loop {}'), ["^finalizer$", RESCUED, "^ensuring$"], 1),
    "stopped.rb": (HELD_TO_THE_END.format("nil") + 'at_exit { Serial.log("exit block") }\nSerial.log("holding"); loop {}\n',
                   ["^holding$", "^finalizer$"], 1),
    "left.rb": (HELD_TO_THE_END.format("nil") + 'at_exit { Serial.log("exit block"); loop {} }\nSerial.log("holding"); loop {}\n',
                ["^holding$", "^exit block$"], 0),
}


# Ctrl+C into the Terminal of a program whose finalizers spin at its end counts as in its exit blocks, the one that
# stopped its code included, and the third ends them all at once, as it kills a program: the prompt comes back long
# before the finalizers' own time would have them stopped, with no more of them begun than the Ctrl+C left, while the
# ticker in another Terminal goes on. What the program defined has gone all the same.
def test_three_ctrl_c_end_a_program_whose_finalizers_spin_at_its_end(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "check.rb": 'p "".respond_to?(:kept_to_the_end)',
                          **{name: ends[0] for name, ends in FINALIZERS_AT_THE_END.items()}})
    Terminal(machine).start("run t.rb")
    terminal = Terminal(machine)
    for name, (_, presses, begun) in FINALIZERS_AT_THE_END.items():
        start = len(machine.log)
        terminal.start(f"run {name}")
        for pattern in presses:
            machine.wait_for_log(pattern)
            machine.press("ctrl+c")
        expected = f"{name}: killed" if len(presses) == 3 else "Interrupt: stopped with Ctrl+C"
        assert expected in "".join(terminal.finish()), name
        told = machine.log[start:]
        assert len(re.findall("^finalizer$", told, re.MULTILINE)) == begun, (name, told)
        assert "task finalizers" not in told and "stopped after" not in told, (name, told)
        assert terminal.enter("run check.rb")[0] == "false", name
        assert_ticking(machine)


# What a program sees of its life as a process: its own ARGV, the signals that it sends itself and traps, a buffer that
# grows and shrinks, a thread that is never initialized, and what Ruby checks of a refused call's arguments before it
# refuses, each raising before the host's Ruby would start anything.
LIFE = """def show(name)
  value = yield
  Serial.log("life #{name}: #{value.inspect}")
rescue Exception => e
  Serial.log("life #{name}: #{e.class}: #{e.message}")
end
show("argv") { [ARGV, ARGV.frozen?, ARGV.map(&:frozen?), $*.equal?(ARGV), ARGF.argv.equal?(ARGV)] }
show("argv changed") { [ARGV.shift, ARGV << "x", ARGV.pop, ARGV.push("y").size] }
show("standard input") { STDIN.ungetc("line\\n"); [ARGV.replace([]), gets] }
show("files") { [ARGV.replace(["no-such-file"]), (gets rescue $!.class), gets] }
show("kill 0") { [Process.kill(0, $$), Process.kill(0, $$, Process.pid)] }
show("trap KILL") { trap(:KILL) {} }
show("trap STOP") { trap("STOP", "DEFAULT") }
show("unknown signal") { Signal.trap("\\u{30eb 30d3 30fc}", "SIG_DFL") rescue [$!.class, $!.message.encoding,
  $!.message == "unsupported signal `SIG\\u{30eb 30d3 30fc}'"] }
show("kill of an unknown signal") { Process.kill("-SIG\\u{30eb}", $$) rescue [$!.class, $!.message.encoding,
  $!.message == "unsupported signal `SIG\\u{30eb}'"] }
show("kill EXIT") { Process.kill("EXIT", $$) }
show("to itself") { got = []; trap("USR1") { got << _1 }; [Process.kill("USR1", $$), Process.kill(:SIGUSR1, $$), got] }
show("signal in its handler") { n = depth = most = 0; trap("USR1") { most = [most, depth += 1].max; n += 1
  Process.kill("USR1", $$) if n < 10_000; depth -= 1 }; [Process.kill("USR1", $$), n, most] }
show("signal in another's handler") { got = []; trap("USR1") { got << 1 }
  trap("USR2") { got << 2; Process.kill("USR1", $$); got << 3 }; [Process.kill("USR2", $$), got] }
show("ignored") { trap("USR2", "IGNORE"); [Process.kill("USR2", $$), Process.kill(:WINCH, $$), Process.kill(:PIPE, $$)] }
show("default") { trap("USR2", "DEFAULT"); Process.kill("USR2", $$) }
show("interrupt") { trap("INT", "DEFAULT"); Process.kill(:INT, $$) }
show("exit") { trap("HUP", "EXIT"); Process.kill(:HUP, $$) }
show("raising handler") { trap("TERM") { raise "handled" }; Process.kill(:TERM, $$) }
show("beyond the signals") { [Process.kill(65, $$), Process.kill(1000, $$, $$), (Process.kill(65, 0) rescue $!.class)] }
show("signal in a handler left by raise") { got = []; trap("USR1") { got << 1 }
  trap("USR2") { got << 2; Process.kill("USR1", $$); raise "left" }
  begin; Process.kill("USR2", $$); rescue => e; got << e.message; end; got }
show("signal in a handler left by throw") { got = []; trap("USR1") { got << 1 }
  trap("USR2") { got << 2; Process.kill("USR1", $$); throw :left }; catch(:left) { Process.kill("USR2", $$) }; got }
show("raise of a signal's handler in another's") { trap("USR1") { raise "second" }
  trap("USR2") { Process.kill("USR1", $$); raise "first" }; begin; Process.kill("USR2", $$); rescue => e; e.message; end }
show("buffer") { b = IO::Buffer.new; b.resize(2048); b.set_string("kept"); b.resize(300_000); b.set_string("end", 299_997)
  b.resize(1_000_005); [b.size, b.get_string(0, 4), b.get_string(299_997, 3), b.get_string(999_999).sum, b.resize(100) && b.size] }
show("buffer beyond the address space") { b = IO::Buffer.new(100_000); [2**47 - 4096, 2**47, 2**62].map { |size|
  b.resize(size) rescue $!.class } << b.size }
show("thread") { Class.new(Thread) { def initialize = raise("x") }.new }
show("exec") { exec }
show("system") { system }
show("spawn") { spawn }
show("popen") { IO.popen }
show("popen's mode") { IO.popen("true", "z") }
show("popen's options") { IO.popen("true", "r", {}, 1) }
show("backtick") { Kernel.send(:`, 1) }
show("exec of a wrong type") { exec("x", "y", 1) }
show("exec's first") { exec(["x"]) }
show("spawn's options") { spawn("true", bogus: 1) }
show("spawn's exception") { Process.spawn("true", exception: true) }
show("set_trace_func") { set_trace_func(1) }
show("set_trace_func nil") { set_trace_func(nil) }
show("thread's trace") { Thread.current.add_trace_func(nil) }
show("trace_var") { trace_var(1) }
show("trace_var of a number") { trace_var(1) {} }
Serial.log("life done")
"""


# Each line as the host's Ruby prints it for the same file, run with two words and then with none: the second run has
# an ARGV of its own, not the one that the first changed, and reads its standard input, though the first read files.
def test_a_programs_argv_signals_and_refusals_answer_as_under_linux(boot):
    machine = boot(files={**NO_WELCOME, "life.rb": LIFE})
    terminal = Terminal(machine)
    for words in (["one", "two"], []):
        start = len(machine.log)
        terminal.start(" ".join(["run life.rb", *words]))
        machine.wait_for_log("^life done$")
        assert logged(machine.log[start:], "^life .*$") == logged(on_the_host(LIFE, *words), "^life .*$"), words


# Calls that reach what the machine has none of: groups, paths, seekable or syncable descriptors and sockets (the C
# library's lookup of the user asks for one). Each answers as Linux answers a process without them, and none is a fault
# of the machine's (an unknown system call would log one).
NOTHING_THERE = """Serial.log("nothing there " + [-> { Process.groups }, -> { Process.groups = [] }, -> { Process.groups = [0] },
  -> { File.utime(0, 0, "x") }, -> { File.truncate("x", 0) }, -> { File.link("x", "y") }, -> { File.symlink("x", "y") },
  -> { File.mkfifo("x") }, -> { File.chown(0, 0, "x") }, -> { File.lchown(0, 0, "x") }, -> { Dir.chroot("x") },
  -> { STDERR.fsync }, -> { STDERR.fdatasync }, -> { STDIN.pread(1, 0) }, -> { STDERR.advise(:willneed) },
  -> { Dir.home }, -> { File.expand_path("~") }, -> { [STDOUT.class, STDERR.class, STDIN.class] }
].map { |call| call.() rescue $!.class }.inspect)
"""


def test_calls_of_what_the_machine_has_none_of_answer_as_linux(boot):
    machine = boot(files={**NO_WELCOME, "none.rb": NOTHING_THERE})
    Terminal(machine).enter("run none.rb")
    assert logged(machine.log, "^nothing there .*$") == [
        "nothing there [[], [], Errno::EPERM, Errno::ENOENT, Errno::ENOENT, Errno::ENOENT, Errno::ENOENT, Errno::ENOENT, "
        "Errno::ENOENT, Errno::ENOENT, Errno::EPERM, Errno::EINVAL, Errno::EINVAL, Errno::ESPIPE, nil, ArgumentError, "
        "ArgumentError, [IO, IO, IO]]"]


# IOs made on the standard descriptors, and on the null device, find how each was opened, as under Linux: a mode that
# the descriptor does not allow is refused, and one that it allows writes; the null device is ready both ways at once. A program sees no descriptor that it did not
# open but the standard three (a fresh Ruby under Linux has its own at 3, which it refuses too). The group, session
# and nice value of a pid that is no process are refused as under Linux too, and the program's own are its group's.
DESCRIPTORS = """Serial.log("descriptors " + [-> { IO.for_fd(2, "w", autoclose: false).write("") },
  -> { IO.new(1, "a", autoclose: false).fileno }, -> { IO.new(2, "r", autoclose: false) },
  -> { IO.new(IO.sysopen("/dev/null", "w")).write("abc") },
  -> { File.open(File::NULL, "r+") { |null| [null.fileno > 2, null.read, null.write("x")] } },
  -> { File.open(File::NULL, "r+") { |null| IO.select([null], [null], nil, 5).map(&:size) } },
  -> { begin; IO.for_fd(3, autoclose: false); :open; rescue Errno::EBADF, ArgumentError; :refused; end },
  -> { Process.getpgid(2**30) }, -> { Process.getsid(2**30) },
  -> { Process.getpriority(Process::PRIO_PROCESS, 2**30) }, -> { Process.getpgid($$) == Process.getpgrp }
].map { |call| call.() rescue $!.class }.inspect)
"""


def test_what_a_program_asks_of_descriptors_and_processes_answers_as_linux(boot):
    machine = boot(files={**NO_WELCOME, "descriptors.rb": DESCRIPTORS})
    Terminal(machine).enter("run descriptors.rb")
    assert logged(machine.log, "^descriptors .*$") == logged(on_the_host(DESCRIPTORS), "^descriptors .*$")


# A program's copies of the standard descriptors and its null devices are its own, as a process's descriptors are under
# Linux: each is a number of its own that writes and reads where what it copies does, one may be re-pointed at another
# stream, a closed one is closed however it is named, and a program that makes too many is told so, and may make more
# once it has closed some.
COPIED = """def tried
  yield
rescue SystemCallError, IOError => e
  e.class
end
copies = [$stderr.dup, IO.for_fd(2, autoclose: false).dup, File.open(File::NULL, "r+"), STDOUT.dup]
error, _, null, output = copies
Serial.log("copied " + [STDOUT.fileno, IO.for_fd(1, autoclose: false).fileno, copies.map(&:fileno).uniq.size,
  copies.all? { _1.fileno > 2 }, error.write(""), null.read, null.write("x"), null.fcntl(3) & 3, output.fcntl(3) & 3,
  tried { output.reopen(STDERR).fileno == copies[3].fileno }, output.write(""), output.fcntl(3) & 3].inspect)
closed = STDERR.dup
number = closed.fileno
closed.close
Serial.log("closed " + [tried { IO.for_fd(number, autoclose: false) }, tried { IO.new(number, "w") }].inspect)
kept = STDERR.dup
tried { IO.for_fd(kept.fileno).close }
Serial.log("closed under it " + [tried { kept.write("x") }, tried { kept.stat }, tried { IO.select(nil, [kept], nil, 0) },
  tried { kept.dup }].inspect)
many = []
Serial.log("too many " + [tried { loop { many << STDERR.dup } }, many.size >= 1_000, many.each(&:close).size == many.size,
  STDERR.dup.fileno > 2].inspect)
"""


def test_a_programs_copies_of_descriptors_answer_as_under_linux(boot):
    machine = boot(files={**NO_WELCOME, "copied.rb": COPIED})
    Terminal(machine).enter("run copied.rb")
    pattern = "^(?:copied|closed|closed under it|too many) .*$"
    assert len(logged(machine.log, pattern)) == 4
    assert logged(machine.log, pattern) == logged(on_the_host(COPIED), pattern)


# Another program reaches none of a program's copies, however it names one: by its number, or through the program's
# own IO on it, while the program runs, when each answers as a number never opened, and once it has ended, when the IO
# is closed. The program's copies answer it all along, and a call of the other's closes none of them.
COPIES_OWNER = """ERROR = STDERR.dup
NULL = File.open(File::NULL)
CLOSED = [STDERR.dup, File.open(File::NULL)]
closed = CLOSED.map(&:fileno)
Velmar.files["numbers"] = [ERROR, NULL, *CLOSED].map(&:fileno).join(" ")
sleep 0.05 until Velmar.files.exist?("tried")
Serial.log("owner's " + [ERROR.write(""), NULL.read, *closed.map { IO.for_fd(_1, autoclose: false).fileno == _1 },
  IO.for_fd(closed[0], autoclose: false).write(""), IO.for_fd(closed[1], autoclose: false).read].inspect)
"""
COPIES_OTHER = """def tried
  yield
rescue SystemCallError, IOError => e
  e.class
end
sleep 0.05 until Velmar.files.exist?("numbers")
numbers = Velmar.files["numbers"].split.map(&:to_i)
error, null = ERROR, NULL
ways = lambda do
  [*numbers.map { |number| tried { IO.for_fd(number, autoclose: false) } },
   *numbers.map { |number| tried { IO.new(number, "w", autoclose: false).write("x") } },
   *numbers.map { |number| tried { File.new(number).read } }, tried { error.write("x") }, tried { null.read },
   tried { error.stat }, tried { IO.select([null], [error], nil, 0) }, tried { STDERR.reopen(error) }, error.closed?]
end
Serial.log("while it runs " + [*ways.(), *CLOSED.map { |io| tried { io.close } }].inspect)
Velmar.files["tried"] = ""
sleep 0.05 while Velmar.sched.tasks.any? { _1.name == "run owner.rb" }
Serial.log("once it ended " + ways.().inspect)
"""


def test_a_programs_copies_of_descriptors_are_closed_to_every_other(boot):
    machine = boot(files={**NO_WELCOME, "owner.rb": COPIES_OWNER, "other.rb": COPIES_OTHER})
    Terminal(machine).start("run owner.rb")
    Terminal(machine).enter("run other.rb")
    unknown = ", ".join(12 * ["Errno::EBADF"])
    assert machine.wait_for_log("^while it runs (.*)$")[1] == f"[{unknown}, Errno::EBADF, Errno::EBADF, " \
        "Errno::EBADF, Errno::EBADF, Errno::EBADF, false, Errno::EBADF, Errno::EBADF]"
    assert machine.wait_for_log("^owner's (.*)$")[1] == '[0, "", true, true, 0, ""]'
    assert machine.wait_for_log("^once it ended (.*)$")[1] == f"[{unknown}, IOError, IOError, IOError, IOError, " \
        "IOError, true]"


# A program's copies come back at its end, killed with all it could make open: programs that do so in turn, more than
# all of them could hold at once, each make as many, and are told at last that they hold too many.
HOARD = """copies = []
refused = begin; loop { copies << STDERR.dup }; rescue SystemCallError => e; e; end
Serial.log("hoarded #{copies.size} #{refused.class}")
Velmar.files["hoarded"] = ""
sleep
"""
KILLER = """loop do
  sleep 0.05 until Velmar.files.exist?("hoarded")
  Velmar.sched.tasks.each { Velmar.sched.kill(_1.pid) if _1.name == "run hoard.rb" }
  Velmar.files.delete("hoarded")
end
"""


def test_the_copies_of_a_killed_program_come_back(boot):
    machine = boot(files={**NO_WELCOME, "hoard.rb": HOARD, "killer.rb": KILLER})
    Terminal(machine).start("run killer.rb")
    hoarding = Terminal(machine)
    counts = []
    for _ in range(9):
        assert "hoard.rb: killed" in hoarding.enter("run hoard.rb")
        counts.append(machine.wait_for_log("^hoarded (.*)$")[1])
    assert counts == 9 * [counts[0]] and re.fullmatch(r"\d{4} Errno::EMFILE", counts[0]), counts


# Copies that a program dropped without closing them are closed for it when the collector finds them, though the
# collection runs in another program's code: the program may make as many again.
DROPPING = """1_000.times { STDERR.dup }
Velmar.files["dropped"] = ""
sleep 0.05 until Velmar.files.exist?("collected")
copies = []
refused = begin; loop { copies << STDERR.dup }; rescue SystemCallError => e; e; end
Serial.log("made again #{copies.size >= 1_000} #{refused.class}")
"""
COLLECTING = """sleep 0.05 until Velmar.files.exist?("dropped")
GC.start
sleep 0.1
Velmar.files["collected"] = ""
"""


def test_the_copies_that_a_program_dropped_close_in_anothers_collection(boot):
    machine = boot(files={**NO_WELCOME, "dropping.rb": DROPPING, "collecting.rb": COLLECTING})
    Terminal(machine).start("run dropping.rb")
    Terminal(machine).enter("run collecting.rb")
    assert machine.wait_for_log("^made again (.*)$")[1] == "true Errno::EMFILE"


# A program's standard streams start as a process's do under Linux, whose output is a terminal or a pipe: none closes
# its descriptor by itself, and only standard error writes through unbuffered. Its working directory is the root, which
# it may go to by any path that names it, and which stats as a directory; one that names nothing raises ENOENT.
STANDARD = """Serial.log("streams " + [STDOUT, STDERR, STDIN].map { [_1.sync, _1.autoclose?] }.inspect)
Serial.log("directory " + [Dir.chdir("/"), Dir.pwd, Dir.chdir("/") { Dir.pwd }, Dir.chdir("/..//."), Dir.chdir("."),
  Dir.pwd, *[-> { Dir.chdir("/nowhere") }, -> { Dir.chdir("") }, -> { Dir.chdir("/..x/") }, -> { File.stat("/").directory? },
  -> { File.directory?("/") }, -> { Dir.exist?("/..//.") }, -> { File.lstat("/").mode.to_s(8) }, -> { File.file?("/") },
  -> { File.exist?("/nowhere") }].map { |call| call.() rescue $!.class }].inspect)
"""


def test_a_programs_standard_streams_and_directory_start_as_under_linux(boot):
    machine = boot(files={**NO_WELCOME, "standard.rb": STANDARD})
    Terminal(machine).enter("run standard.rb")
    pattern = "^(?:streams|directory) .*$"
    assert logged(machine.log, pattern) == logged(on_the_host(STANDARD, serial=AS_IT_IS), pattern)


# The null device, and the folder of devices that holds it, answer as Linux's do, by any path that names them: each
# stats as what it is, has its own real path and may be read and written, the device reads at its end and takes all
# that is written, so `select` finds it ready both ways at once, and `load` of it runs nothing. A path after it is
# refused as one through what is no folder.
NULL_DEVICE = """Serial.log("null " + [-> { [File.exist?(File::NULL), File.chardev?("/dev/./null"), File.file?(File::NULL),
  File.directory?("/dev"), Dir.exist?("/../dev/"), File.directory?(File::NULL), File.exist?("/dev/null/")] },
  -> { File.stat(File::NULL).then { [_1.ftype, _1.mode.to_s(8), _1.rdev_major, _1.rdev_minor, _1.size, _1.nlink] } },
  -> { File.lstat("/dev").then { [_1.ftype, _1.mode.to_s(8), _1.directory?] } },
  -> { File.open(File::NULL) { [_1.stat.chardev?, _1.stat.rdev, File.identical?(_1, "/dev/null")] } },
  -> { [File.identical?("/", "/dev"), File.identical?("/dev", "/dev/null")] },
  -> { [File.realpath("/dev/../dev/./null"), File.realpath("/dev"), File.realdirpath("/dev//null"), File.realpath("/")] },
  -> { [File.readable?(File::NULL), File.writable?(File::NULL), File.executable?(File::NULL), File.executable?("/dev"),
    File.size?(File::NULL), File.zero?(File::NULL), File.world_writable?(File::NULL)] },
  -> { File.readlink(File::NULL) }, -> { File.stat("/dev/null/") }, -> { File.open("/dev/null/.") },
  -> { Dir.chdir("/dev/null") }, -> { File.stat("/devs/null") },
  -> { IO.select([File.open(File::NULL)], [File.open(File::NULL, "w")], nil, 0).map(&:size) },
  -> { IO.select([File.open(File::NULL), File.open(File::NULL)]).first.size }, -> { load File::NULL },
  -> { File.birthtime(File::NULL).class },
  -> { File.open(File::NULL) { |f| [f.pos, f.seek(10), f.pos, f.rewind, f.sysseek(100), (f.pread(5, 0) rescue $!.class)] } },
  -> { File.open(File::NULL, "w") { |f| [f.pwrite("abc", 0), IO.binwrite(File::NULL, "abc", 5), f.close_on_exec?] } },
  -> { File.open(File::NULL) { |f| [f.read, f.eof?, f.pos, STDERR.dup.close_on_exec?, STDOUT.close_on_exec?] } },
  -> { File.open(File::NULL, File::WRONLY | File::CREAT | File::EXCL) }, -> { File.open("/dev", File::CREAT | File::EXCL) },
  -> { File.truncate(File::NULL, 0) }, -> { File.truncate("/dev", 0) }, -> { File.truncate("/dev/null/", 0) },
  -> { File.open("/dev/null/", "w") }, -> { File.open("//dev//null/", "a+") }
].map { |call| call.() rescue $!.class }.inspect)
"""
# What Linux has under /dev besides is not there, nor is the folder listed in the root or gone to.
NOT_THERE = """Serial.log("not there " + [-> { File.open("/dev/zero") }, -> { File.exist?("/dev/tty") }, -> { Dir.glob("/*") },
  -> { Dir.children("/dev") }, -> { Dir.chdir("/dev") }].map { |call| call.() rescue $!.class }.inspect)
"""


def test_the_null_device_answers_as_linuxs(boot):
    machine = boot(files={**NO_WELCOME, "null.rb": NULL_DEVICE, "not.rb": NOT_THERE})
    terminal = Terminal(machine)
    terminal.enter("run null.rb")
    assert logged(machine.log, "^null .*$") == logged(on_the_host(NULL_DEVICE, serial=AS_IT_IS), "^null .*$")
    terminal.enter("run not.rb")
    assert logged(machine.log, "^not there .*$") == [
        "not there [Errno::ENOENT, false, [], Errno::ENOENT, Errno::EACCES]"]


# A program run in a Terminal has a terminal's standard streams, as a process started in one under Linux: each, and a
# copy, answers tty? true, and standard output is still not synced. Standard input re-pointed at its data is no
# terminal, nor are the streams of an installed app, whose output goes to no Terminal.
TTY = """Serial.log("tty " + [STDIN.tty?, STDOUT.tty?, STDERR.isatty, STDERR.dup.tty?, STDOUT.sync].inspect)
STDIN.reopen(DATA)
Serial.log("data #{STDIN.tty?}")
__END__
"""
TTY_APP = 'class Ttyapp < App\n  Serial.log("app #{[STDIN.tty?, STDOUT.tty?, STDERR.tty?]}")\nend\n'


def test_a_program_in_a_terminal_has_a_terminals_standard_streams(boot):
    machine = boot(files={**NO_WELCOME, "tty.rb": TTY, "app.rb": TTY_APP, "installed-apps": "app.rb"})
    assert machine.wait_for_log("^app (.*)$")[1] == "[false, false, false]"
    Terminal(machine).enter("run tty.rb")
    assert logged(machine.log, "^(?:tty|data) .*$") == ["tty [true, true, true, true, false]", "data false"]


# What the file of an installed app kept in a global while its build failed at boot comes back, as does what a program
# run from a Terminal kept in one once it ends: the memory in use is back within a few megabytes, beside a ticker in
# another Terminal, the same program run again gets as far (up to its memory's end), and a program after them finds the globals never assigned.
KEEPS_IN_A_GLOBAL = '$kept = []; 150.times { $kept << "k" * 1_000_000 }; print $kept.size'
HOGS = ('$hog = []; begin; 200.times { $hog << "h" * 1_000_000 }; rescue NoMemoryError; $hog.pop; end; '
        'print $hog.size')
HOG_APP = 'class Hog < App\n  $hog_app = []\n  200.times { $hog_app << "h" * 1_000_000 }\n  def title = "Hog"\nend\n'


def test_what_a_failed_build_or_an_ended_program_kept_in_globals_comes_back(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "hogs.rb": HOGS, "hog.rb": HOG_APP,
                          "installed-apps": "hog.rb", "asks.rb": "print [defined?($hog_app), defined?($hog)].inspect"})
    assert machine.wait_for_log("^installed app hog.rb: (.*)$")[1] == "NoMemoryError: failed to allocate memory"
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)

    def used():
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    before = used()
    first = int(terminal.enter("run hogs.rb")[0])
    assert first > 150
    machine.wait_until(lambda: used() < before + 4096, "the memory that the ended program held")
    assert int(terminal.enter("run hogs.rb")[0]) >= first - 2
    assert terminal.enter("run asks.rb")[0] == "[nil, nil]"
    assert_ticking(machine)


# What a program held when it ended is back at once, though memory was never short and nothing else asks for a
# collection: in strings, which the C library's heap holds, and in small objects, whose pages the interpreter would
# keep two thirds free for good; and in the stacks of its fibers, which go with the fibers that a collection frees.
@pytest.mark.parametrize("holds", ['Array.new(40_000) { "k" * 1_000 }', "Array.new(200_000) { [1, 2, 3] }",
                                   "Array.new(1_000) { Fiber.new { Fiber.yield }.tap(&:resume) }"])
def test_what_an_ended_program_held_is_back_though_memory_was_never_short(boot, holds):
    machine = boot(files={**NO_WELCOME, "holds.rb": f"kept = {holds}; print kept.size", "warms.rb": "print 1"})
    terminal = Terminal(machine)

    def used():
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    terminal.enter("run warms.rb")
    before = used()
    assert int(terminal.enter("run holds.rb")[0]) > 0
    machine.wait_until(lambda: used() < before + 4096, "the memory that the ended program held")


# What programs of big integers held is back once they end, run to their end or stopped by Ctrl+C: a program that
# fills memory with 1 MB strings fits as many after them as before, to within one. A conversion between text and a big
# integer keeps the powers of the base that it made in a table for the next, 2 MB of them for 10 million bits; those go
# with the program that made them, whether its conversion ended or was stopped, in base 10 or 36.
BIG_WORKS = {
    "to_i.rb": "print [('7' * 3_000_000).to_i.bit_length, (7 ** 300_000).to_s.size]",
    "base36.rb": "text = 'z' * 2_000_000; text.to_i(36); Serial.log('converted'); loop { text.to_i(36) }",
    "pow.rb": "Serial.log('powers'); loop { 3.pow(2 ** 20_000 + 1, 5 ** 1_000 + 2); 7 ** 4_000_000 }",
    "sqrt.rb": "print [Integer.sqrt(7 ** 100_000).bit_length, (7 ** 200_000).digits.size]",
}
FILLS = 'kept = []; begin; loop { kept << "x" * 1_000_000 }; rescue NoMemoryError; end; print kept.size'


def test_what_programs_of_big_integers_held_is_back_however_they_end(boot):
    machine = boot(files={**NO_WELCOME, **BIG_WORKS, "fills.rb": FILLS})
    terminal = Terminal(machine)

    def stopped(program, started):
        start = len(machine.log)
        terminal.start(f"run {program}")
        machine.wait_until(lambda: re.search(f"^{started}$", machine.log[start:], re.MULTILINE), started,
                           patience=4 * PATIENCE)
        machine.press("ctrl+c")
        assert "Ctrl+C" in "".join(terminal.finish())

    filled = int(terminal.enter("run fills.rb")[0])
    for _ in range(2):
        assert terminal.enter("run to_i.rb", patience=4 * PATIENCE)[0] == "[9965784, 253530]"
        stopped("base36.rb", "converted")
        stopped("pow.rb", "powers")
        assert terminal.enter("run sqrt.rb", patience=4 * PATIENCE)[0] == "[140368, 169020]"
    assert int(terminal.enter("run fills.rb")[0]) >= filled - 1


# Programs that each make 40,000 globals of new names, by `eval`, leave none of their entries in the table of globals:
# each run finds as many globals as the first did, and the memory in use after the fifth is about what it was after
# the first. The names themselves last, as every name that code has used does; they are made beforehand, so that only
# what comes back is counted.
MANY_NAMES = 40_000
NAMES = f'5.times {{ |k| eval((0...{MANY_NAMES}).map {{ |i| ":$g#{{k}}_#{{i}}" }}.join(";")) }}'
MAKES_GLOBALS = f'k = ARGV[0]; {MANY_NAMES}.times {{ |i| eval("$g#{{k}}_#{{i}} = #{{i}}") }}; print global_variables.size'


def test_the_globals_that_programs_make_by_the_thousand_leave_no_entries(boot):
    machine = boot(files={**NO_WELCOME, "names.rb": NAMES, "makes.rb": MAKES_GLOBALS, "gc.rb": "GC.start"})
    terminal = Terminal(machine)

    def used():
        terminal.enter("run gc.rb")
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    terminal.enter("run names.rb")
    counts, in_use = [], []
    for run in range(5):
        counts.append(int(terminal.enter(f"run makes.rb {run}")[0]))
        in_use.append(used())
    assert counts == [counts[0]] * 5
    assert in_use[-1] - in_use[0] < 4096, in_use


# What a program defines, redefines and sets in the classes that every program shares, their instance variables, their
# freeze, and the modules that it puts in their ancestors, go with it: the next program reads them as a fresh process
# under Linux does, and is warned of nothing as it sets the same constant.
DEFINES = """module Comparable; LIMIT = 3; end
class Integer; def to_s(*) = "forged"; end
class String; def shout = upcase; remove_method :center; @@shouts = 1; private :upcase; end
Math.private_constant :PI
ARY = [1]
module Loud; def upcase = "LOUD"; def loud = 1; end
String.prepend(Loud)
Comparable.include(Module.new { def compared = 1 })
Kernel.extend(Module.new { def kernel_extra = 1 })
class Hash; @kept = [1]; end
Comparable.singleton_class.instance_variable_set(:@kept, 1)
Comparable.freeze
print "defined"
"""
READS = """Serial.log("read " + [defined?(Comparable::LIMIT), "#{0}", "a".respond_to?(:shout), "a".center(3),
  defined?(ARY), String.class_variable_defined?(:@@shouts), "a".upcase, Math::PI, String.ancestors,
  "a".respond_to?(:loud), 1.respond_to?(:compared), Kernel.respond_to?(:kernel_extra), Hash.instance_variables,
  Comparable.singleton_class.instance_variables, Comparable.frozen?].inspect)
ARY = [2]
"""


def test_what_a_program_defines_in_shared_classes_goes_with_it(boot):
    machine = boot(files={**NO_WELCOME, "defines.rb": DEFINES, "reads.rb": READS})
    terminal = Terminal(machine)
    assert terminal.enter("run defines.rb")[0] == "defined"
    assert not [line for line in terminal.enter("run reads.rb") if "warning" in line]
    assert logged(machine.log, "^read .*$") == logged(on_the_host(READS), "^read .*$")


# What a program that is killed from another Terminal defined goes all the same, and what one defined whose adopted
# task outlives its code stays while that task runs, which calls it, and goes once it has ended.
def test_what_a_program_defines_goes_with_its_last_task_however_it_ends(boot):
    killed = DEFINES.replace('print "defined"', 'Serial.log("defined"); sleep')
    adopting = DEFINES.replace('print "defined"', 'Velmar.sched.adopt("part", Fiber.new { sleep 0.5; '
                               'Serial.log("part " + "a".shout) })')
    machine = boot(files={**NO_WELCOME, "killed.rb": killed, "adopting.rb": adopting, "reads.rb": READS})
    Terminal(machine).start("run killed.rb")
    machine.wait_for_log("^defined$")
    terminal = Terminal(machine)
    pid = next(re.match(r"\s*(\d+)", line)[1] for line in terminal.enter("ps") if "run killed.rb" in line)
    terminal.enter(f"kill {pid}")
    assert not [line for line in terminal.enter("run reads.rb") if "warning" in line]
    terminal.enter("run adopting.rb")
    machine.wait_for_log("^part LOUD$")
    assert not [line for line in terminal.enter("run reads.rb") if "warning" in line]
    assert logged(machine.log, "^read .*$") == 2 * logged(on_the_host(READS), "^read .*$")


# What runs before a reader in the image: it waits for the programs before it, and what they left, to be gone.
AFTER_THE_OTHERS = ('sleep 0.05 while Velmar.sched.tasks.any? {{ |task| task.name == "undo" || '
                    'task.name.match?(/\\A(irb|run [{}]\\d+\\.rb)\\z/) }}\n')

# What a prompt's session defined, set, included and assigned goes with it however the session ends, as any program's
# does: by a line killed from another Terminal, or with its window, at the prompt or as a line runs; a later program
# reads what a fresh process does.
SESSION = ["class String; def secret = 1; @@cv = 1; @kept = 2; end", "$x = 1", "class Object; include Comparable; end",
           "Comparable.freeze"]
SESSION_READS = ('Serial.log("read " + ["a".respond_to?(:secret), String.class_variable_defined?(:@@cv), '
                 'String.instance_variables, defined?($x), Object.include?(Comparable), Comparable.frozen?].inspect)\n')


def kill_from_another(machine, terminal):
    terminal.start('Serial.log("asleep"); sleep')
    machine.wait_for_log("^asleep$")
    other = Terminal(machine)
    pid = next(found[1] for line in other.enter("ps") if (found := re.match(r"\s*(\d+)\s+irb\s", line)))
    other.enter(f"kill {pid}")


def close_the_window(machine, terminal):
    machine.press("ctrl+w")


def close_the_window_as_a_line_sleeps(machine, terminal):
    terminal.start('Serial.log("asleep"); sleep')
    machine.wait_for_log("^asleep$")
    machine.press("ctrl+w")


def close_the_window_as_a_line_rescues_every_stop(machine, terminal):
    terminal.start('Velmar.sched.adopt("held", Fiber.new { loop { begin; sleep; rescue Interrupt; end } })')
    terminal.start('Serial.log("asleep"); loop { begin; loop {}; rescue Interrupt; end }')
    machine.wait_for_log("^asleep$")
    machine.press("ctrl+w")


SESSION_ENDS = {"killed from another Terminal": kill_from_another, "its window closed": close_the_window,
                "its window closed as a line sleeps": close_the_window_as_a_line_sleeps,
                "its window closed as a line rescues every stop": close_the_window_as_a_line_rescues_every_stop}


def test_what_a_prompts_session_defined_goes_however_the_session_ends(boot):
    machine = boot(files={**NO_WELCOME, "reads.rb": AFTER_THE_OTHERS.format("ab") + SESSION_READS})
    expected = logged(on_the_host(SESSION_READS), "^read .*$")
    for name, end in SESSION_ENDS.items():
        terminal = Terminal(machine)
        terminal.enter("irb")
        for line in SESSION:
            terminal.enter(line)
        start = len(machine.log)
        end(machine, terminal)
        other = Terminal(machine)
        other.enter("run reads.rb")
        assert logged(machine.log[start:], "^read .*$") == expected, name
        assert [line for line in other.enter("ps") if re.match(r"\s*\d+\s+(irb|held)\s", line)] == [], name


# A module that a program includes where another program's is already, through a superclass (Array's Comparable
# through Object's) or an object's class, is that one's while both run, as one interpreter has it; once that one has
# ended, however it ended, the later program has its own where it asked, and sees what a fresh process sees, until it
# ends too. Where each includes into a class of its own choosing, each keeps its own; where the later ends first, the
# earlier's stays.
INCLUDES = {"object": "class Object; include Comparable; end\n",
            "array": "class Array; include Comparable; end\no = Object.new; o.extend(Comparable)\n"}
SEES = ('Serial.log("{} sees " + [Array.ancestors, Object.ancestors, Hash.include?(Comparable), '
        '(o rescue Object.new).is_a?(Comparable)].inspect)\n')
WAITS = 'Serial.log("{0} {1}")\nsleep 0.05 until Velmar.files.names.include?("{0}-{1}")\n'
INCLUSION_ORDERS = {  # what the first includes, what the second does, and how the first ends, or the second first
    "into a superclass, the first ends": ("object", "array", "ends"),
    "into a superclass, the first is killed": ("object", "array", "killed"),
    "into a subclass, the first ends": ("array", "object", "ends"),
    "into a superclass, the second ends first": ("object", "array", "second"),
}


def test_a_module_included_by_two_programs_is_each_ones_own_once_the_other_has_ended(boot):
    files = {**NO_WELCOME, **{f"{ended}.rb": AFTER_THE_OTHERS.format(ended) + SEES.format("later")
                              for ended in ("ab", "b")}}
    for number, (first, second, how) in enumerate(INCLUSION_ORDERS.values()):
        files[f"a{number}.rb"] = INCLUDES[first] + WAITS.format(f"a{number}", "ends")
        files[f"b{number}.rb"] = INCLUDES[second] + WAITS.format(f"b{number}", "looks") + (
            "" if how == "second" else
            f"sleep 0.05 while Velmar.sched.tasks.any? {{ |task| %w[undo run\\ a{number}.rb].include?(task.name) }}\n"
        ) + SEES.format(f"b{number}") + WAITS.format(f"b{number}", "ends")
    machine = boot(files=files)

    def read(alone, ended="ab"):
        start = len(machine.log)
        Terminal(machine).enter(f"run {ended}.rb")
        assert logged(machine.log[start:], "^later sees .*$") == logged(on_the_host(alone + SEES.format("later")),
                                                                       "^later sees .*$"), name

    for number, (name, (first, second, how)) in enumerate(INCLUSION_ORDERS.items()):
        Terminal(machine).start(f"run a{number}.rb")
        machine.wait_for_log(f"^a{number} ends$")
        Terminal(machine).start(f"run b{number}.rb")
        machine.wait_for_log(f"^b{number} looks$")
        told = Terminal(machine)
        if how == "second":
            told.enter(f"write b{number}-looks now")
            machine.wait_for_log(f"^b{number} ends$")
            told.enter(f"write b{number}-ends now")
            read(INCLUDES[first], "b")
            told.enter(f"write a{number}-ends now")
        else:
            if how == "killed":
                told.enter("kill " + next(re.match(r"\s*(\d+)", line)[1] for line in told.enter("ps")
                                          if f"run a{number}.rb" in line))
            else:
                told.enter(f"write a{number}-ends now")
            told.enter(f"write b{number}-looks now")
            seen = logged(machine.wait_for_log(f"^b{number} sees .*$")[0], "^.*$")
            assert seen == logged(on_the_host(INCLUDES[second] + SEES.format(f"b{number}")), "^b.*$"), name
            told.enter(f"write b{number}-ends now")
        read("")


# However much the programs hold, the desktop keeps what it needs for its own work, and each other program its floor:
# with every byte that a program can take taken, in pieces of a megabyte, of a page, of one object and of a fiber's
# stack, and held by a program that goes on, a ticker that makes 100 KB at each tick goes on, the start menu opens a
# Terminal, a small program that waited in another makes two megabytes once told to from a Terminal opened before the
# hog began, and ps and kill end the hog; and what it held is had again. (The desktop's own work, the window of a
# Terminal that the user opens among it, takes from the programs' floors too.) The fibers are told as Ruby tells a fiber
# that it has no stack for. NoMemoryError may come anywhere in a program that holds everything, its sleep too: it takes
# again from there, by a loop, since a `retry` needs an object of its own and would fail as memory does.
HOLDS_ALL = """sleep 0.1 until Velmar.files.names.include?("fill")
held = []
pieces = [-> { "h" * 1_000_000 }, -> { "h" * 4_096 }, -> { [1, 2, 3] }, -> { Fiber.new { Fiber.yield }.tap(&:resume) }]
taken = 0
told = false
e = nil
loop do
  while taken < pieces.size
    begin
      loop { held << pieces[taken].call }
    rescue NoMemoryError, FiberError => e
      taken += 1
    end
  end
  told ||= Serial.log("holding all, the fibers told #{e.class}") || true
  sleep
rescue NoMemoryError
end
"""
CHURNING_TICKER = '4000.times { |i| kept = "t" * 100_000; STDERR.puts "tick #{i}"; sleep 0.1 }'
SMALL = """Serial.log("small waits")
sleep 0.1 until Velmar.files.names.include?("go")
kept = Array.new(32) { "s" * 65_536 }
Serial.log("small holds #{kept.sum(&:size)}")
"""


def fill_beside_a_ticker_and_a_small_program(machine):
    """Runs t.rb, small.rb and hold.rb, each in a Terminal of its own, and has the hog fill memory from a fourth opened
    after them; answers that Terminal, once the hog holds all."""
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run small.rb")
    machine.wait_for_log("^small waits$")
    Terminal(machine).start("run hold.rb")
    beside = Terminal(machine)
    beside.enter("write fill now")
    told = machine.wait_for_log("^holding all, the fibers told (.*)$")[1]
    assert told in ("FiberError", "NoMemoryError")
    return beside


def test_a_program_that_holds_every_byte_it_can_leaves_the_desktop_and_the_others_their_own(boot):
    machine = boot(files={**NO_WELCOME, "hold.rb": HOLDS_ALL, "keep.rb": KEEPS_IN_A_GLOBAL, "t.rb": CHURNING_TICKER,
                          "small.rb": SMALL})
    beside = fill_beside_a_ticker_and_a_small_program(machine)
    assert_ticking(machine)
    beside.enter("write go now")
    machine.wait_for_log(f"^small holds {32 * 65_536}$")
    terminal = Terminal(machine)
    pid = next(re.match(r"\s*(\d+)", line)[1] for line in terminal.enter("ps") if "run hold.rb" in line)
    terminal.enter(f"kill {pid}")
    assert not any("run hold.rb" in line for line in terminal.enter("ps"))
    assert_ticking(machine)
    assert "task run t.rb" not in machine.log
    assert terminal.enter("run keep.rb")[0] == "150"
    Terminal(machine)


# A program's floor is its own beside a program that holds every byte it can: a small program that ran before the hog
# filled memory makes 3 MB of new strings in 64 KB pieces and small objects besides, round after round, its last
# round's garbage among them. A Terminal opens after, whose ps and kill end the hog. What each round made is logged, or
# that it was told NoMemoryError, so that a failure shows every round's outcome.
FLOOR_ROUND = """begin
  kept = Array.new(48) {{ "{letter}" * 65_536 }}
  small = Array.new(2_000) {{ |i| [i, i.to_s] }}
  Serial.log("{name} holds #{{kept.sum(&:size)}}")
rescue NoMemoryError => e
  Serial.log("{name} told #{{e.class}}")
end
"""
SMALL_ROUNDS = """Serial.log("small waits")
round = 0
loop do
  round += 1
  sleep 0.1 until Velmar.files.names.include?("go#{round}")
""" + FLOOR_ROUND.format(letter="s", name="small round #{round}") + """  kept = small = nil
end
"""
NEWCOMER = FLOOR_ROUND.format(letter="n", name="new #{ARGV[0]}")


def assert_each_holds_its_floor_and_the_hog_ends(machine, made):
    """Opens a Terminal, once every line that the programs logged says that it made what its floor allows; its ps and
    kill end the hog, and the ticker went on throughout."""
    after = Terminal(machine)
    assert all(line.endswith(f"holds {48 * 65_536}") for line in made), made
    assert_ticking(machine)
    pid = next(re.match(r"\s*(\d+)", line)[1] for line in after.enter("ps") if "run hold.rb" in line)
    after.enter(f"kill {pid}")
    assert not any("run hold.rb" in line for line in after.enter("ps"))
    assert "task run t.rb" not in machine.log
    Terminal(machine)


def test_a_small_program_has_its_whole_floor_beside_one_that_holds_every_byte_round_after_round(boot):
    machine = boot(files={**NO_WELCOME, "hold.rb": HOLDS_ALL, "t.rb": CHURNING_TICKER, "small.rb": SMALL_ROUNDS})
    beside = fill_beside_a_ticker_and_a_small_program(machine)
    made = []
    for number in range(1, 7):
        beside.enter(f"write go{number} now")
        made.append(machine.wait_for_log(f"^small round {number} .*$")[0])
    assert_each_holds_its_floor_and_the_hog_ends(machine, made)


# So does each program started after the hog filled memory, one after another, from the Terminal opened before it: each
# makes 3 MB of new strings in 64 KB pieces and small objects besides, and the small program that ran before still has
# its own between them. The hog is the one told; a Terminal opens after, whose ps and kill end it.
def test_each_program_started_after_one_that_holds_every_byte_has_its_whole_floor(boot):
    machine = boot(files={**NO_WELCOME, "hold.rb": HOLDS_ALL, "t.rb": CHURNING_TICKER, "small.rb": SMALL_ROUNDS,
                          "new.rb": NEWCOMER})
    beside = fill_beside_a_ticker_and_a_small_program(machine)
    made = []
    for number in (1, 2, 3):
        beside.enter(f"run new.rb {number}")
        made.append(machine.wait_for_log(f"^new {number} .*$")[0])
        beside.enter(f"write go{number} now")
        made.append(machine.wait_for_log(f"^small round {number} .*$")[0])
    assert_each_holds_its_floor_and_the_hog_ends(machine, made)


# However many fibers a program holds, the stack of a program's first task is the desktop's to give: a program run
# beside it in another Terminal starts and prints, each time.
HOLDS_FIBERS = """fibers = []
full = false
loop do
  fibers << Fiber.new { Fiber.yield }.tap(&:resume) until full || fibers.size == 10_000
  full = true
  Serial.log("holding fibers")
  sleep
rescue FiberError, NoMemoryError
  full = true
end
"""


def test_a_program_starts_beside_one_that_holds_ten_thousand_fibers(boot):
    machine = boot(files={**NO_WELCOME, "fibers.rb": HOLDS_FIBERS, "hello.rb": 'print "hello"'})
    Terminal(machine).start("run fibers.rb")
    machine.wait_for_log("^holding fibers$")
    beside = Terminal(machine)
    for _ in range(3):
        assert beside.enter("run hello.rb")[0] == "hello"


# The desktop's own work beside such a program: every wallpaper chosen in turn in Settings, the boot one among them, is
# painted, since a painting has what it needs before it starts and no wallpaper keeps more than another; and a Terminal
# still opens after, whose ps sees the program.
def test_every_wallpaper_is_chosen_beside_a_program_that_holds_every_byte(boot):
    machine = boot(files={**NO_WELCOME, "hold.rb": HOLDS_ALL, "fill": "now"})
    Terminal(machine).start("run hold.rb")
    machine.wait_for_log("^holding all")
    machine.launch("Settings")
    for name in ["Sunset Peaks", "Deep Sea", "Aurora", "Honeycomb", "Twilight", "Sunset Peaks"]:
        painted = machine.log.count(f"wallpaper {name} painted")
        machine.type(str(WALLPAPERS.index(name) + 1))
        machine.wait_until(lambda: machine.log.count(f"wallpaper {name} painted") > painted, f"{name} painted")
    terminal = Terminal(machine)
    assert any("run hold.rb" in line for line in terminal.enter("ps"))


# Programs whose code ends otherwise than at its last line, with what Ruby 3.1 under Linux writes to the standard error
# of each run as a script, and whether it exits 0 (None where the script ends by a signal, or by `exit`).
SCRIPT_ENDS = {
    "nested.rb": ('def inner = raise(ArgumentError, "bad")\ndef outer = [1].each { inner }\nouter\n',
                  b"nested.rb:1:in `inner': bad (ArgumentError)\n\tfrom nested.rb:2:in `block in outer'\n"
                  b"\tfrom nested.rb:2:in `each'\n\tfrom nested.rb:2:in `outer'\n\tfrom nested.rb:3:in `<main>'\n", 1),
    "unhandled.rb": ('raise ""\n', b"unhandled.rb:1:in `<main>': unhandled exception\n", 1),
    "lines.rb": ('class E < StandardError; end\nraise E, "\u306b\u307b\u3093\u3054\\n\u6539\u884c"\n',
                 "lines.rb:2:in `<main>': \u306b\u307b\u3093\u3054 (E)\n\u6539\u884c\n".encode(), 1),
    "cause.rb": ('begin\n  raise "first"\nrescue\n  raise TypeError, "second"\nend\n',
                 b"cause.rb:4:in `rescue in <main>': second (TypeError)\n\tfrom cause.rb:1:in `<main>'\n"
                 b"cause.rb:2:in `<main>': first (RuntimeError)\n", 1),
    "placed.rb": ('e = RuntimeError.new("set")\ne.set_backtrace(["foo:1", "bar"])\nraise e\n',
                  b"foo:1: set (RuntimeError)\n\tfrom bar\n", 1),
    "reassigned.rb": ('o = Object.new\ndef o.write(*parts) = STDERR.write("<", *parts, ">")\n$stderr = o\n'
                      'raise "to mine"\n', b"<reassigned.rb:4:in `<main>'><: ><to mine>< (><RuntimeError><)><\n>", 1),
    "exit.rb": ("exit 0\n", b"", None),
    "signal.rb": ('raise SignalException, "TERM"\n', b"", None),
    "interrupt.rb": ('Process.kill("INT", $$)\n',
                     b"interrupt.rb:1:in `kill': Interrupt\n\tfrom interrupt.rb:1:in `<main>'\n", None),
    # The block's error has the code's as its cause, which is told again as the code's own.
    "at_exit.rb": ('at_exit { raise "in the block" }\nraise "in the code"\n',
                   b"at_exit.rb:1:in `block in <main>': in the block (RuntimeError)\n"
                   b"at_exit.rb:2:in `<main>': in the code (RuntimeError)\n"
                   b"at_exit.rb:2:in `<main>': in the code (RuntimeError)\n", 1),
    "break.rb": ('at_exit { warn "at exit #{$!.inspect}" }\no = Object.new\ndef o.each(&b) = (@b = b; self)\n'
                 'o.extend(Enumerable).first\no.instance_variable_get(:@b).call\n',
                 b"at exit nil\nbreak.rb: unexpected break\n", 1),
    "enumerated.rb": ("def foo = block_given? ? raise : to_enum(:foo)\nfoo.next\n",
                      b"enumerated.rb:1:in `foo': unhandled exception\n\tfrom enumerated.rb:in `each'\n", 1),
    "class_return.rb": ("class X; return; end\n",
                        b"class_return.rb:1: Invalid return in class/module body\nclass X; return; end\n"
                        b"         ^~~~~~\n", 1),
    "redo.rb": ("redo\n", b"redo.rb:1: Invalid redo\nredo.rb: compile error (SyntaxError)\n", 1),
    "invalid.rb": ("p 1 +\n", b"invalid.rb:1: syntax error, unexpected end-of-input\np 1 +\n     ^\n", 1),
    "returned.rb": ('at_exit { warn "at exit #{$!.inspect}" }\nwarn "before"\nreturn 1\nraise "after"\n',
                    b"returned.rb: warning: argument of top-level return is ignored\nbefore\nat exit nil\n", 0),
    # A return at the top level of an exit block is the script's, and the blocks after it run; one in a proc that a
    # method made is the method's, which has returned.
    "end_return.rb": ('at_exit { warn "after" }\nEND { [1].each { return } }\nat_exit { warn "before" }\n',
                      b"before\nend_return.rb: unexpected return\nafter\n", 0),
    "method_return.rb": ("def m = proc { return }\nat_exit(&m)\n",
                         b"method_return.rb:1:in `block in m': unexpected return (LocalJumpError)\n", 1),
    # What a stream that is no longer synced keeps in its buffer is written at the end, as a process's exit flushes it.
    "buffered.rb": ('$stderr.sync = false\nwarn "kept"\nat_exit { $stderr.print "at exit\\n" }\n', b"kept\nat exit\n", 0),
    "buffered_exit.rb": ('STDERR.sync = false\nSTDERR.print "kept"\nexit 3\n', b"kept", 3),
    # The stream is a terminal's, which writes at once though it is not synced, as Ruby's on a terminal does: what was
    # printed comes before the error, where a pipe's would keep it until the exit.
    "buffered_raise.rb": ('STDERR.sync = false\nSTDERR.print "kept "\nraise "after"\n',
                          b"kept buffered_raise.rb:3:in `<main>': after (RuntimeError)\n", 1),
    # What the trap of EXIT raises is told nowhere, but the blocks see it and the program fails with it.
    "exit_trap.rb": ('trap("EXIT") { raise "in the trap" }\nat_exit { warn "at exit #{$!.inspect}" }\n',
                     b"at exit #<RuntimeError: in the trap>\n", 1),
    # An error that was frozen when raised has no backtrace, and is told by the file's name alone.
    "frozen.rb": ('raise RuntimeError.new("frozen").freeze\n', b"frozen.rb: frozen (RuntimeError)\n", 1),
    "frozen_at_exit.rb": ('at_exit { raise RuntimeError.new("frozen").freeze }\n',
                          b"frozen_at_exit.rb: frozen (RuntimeError)\n", 1),
    # A copy of a stream writes where the stream does.
    "copies.rb": ('e = STDERR.dup\ne.puts "copied"\ne.close\n$stderr = STDERR.clone\nwarn "warned"\n', b"copied\nwarned\n", 0),
    # A stream that the program closed is closed to Kernel's output and to its exit blocks.
    "closed.rb": ('STDOUT.close\nbegin; puts "x"; rescue IOError => e; warn e.message; end\n'
                  'at_exit { STDOUT.write("y") rescue warn $!.class }\n', b"closed stream\nIOError\n", 0),
    # A program that closed its STDERR closed the stream and not what it wrote to, where Ruby still tells its errors.
    "closed_stderr.rb": ('STDERR.close\nraise "after close"\n',
                         b"closed_stderr.rb:2:in `<main>': after close (RuntimeError)\n", 1),
    "closed_at_exit.rb": ('at_exit { STDERR.close; raise ArgumentError, "in the block" }\nraise "in the code"\n',
                          b"closed_at_exit.rb:1:in `block in <main>': in the block (ArgumentError)\n"
                          b"closed_at_exit.rb:2:in `<main>': in the code (RuntimeError)\n"
                          b"closed_at_exit.rb:2:in `<main>': in the code (RuntimeError)\n", 1),
    "callers.rb": ("warn caller.inspect\ndef m = caller(0)\nwarn m.inspect\nwarn caller_locations.inspect\n",
                   b"[]\n[\"callers.rb:2:in `m'\", \"callers.rb:3:in `<main>'\"]\n[]\n", 0),
}


# A program's code ends as a script's does: what it raised, what the parser or the compiler refused and the warning of
# a top-level return are written to its own $stderr as Ruby writes them, and no frame of the system's shows in its
# backtraces; the Terminal still tells how it ended.
def test_a_programs_code_ends_as_a_scripts_does(boot):
    machine = boot(files={**NO_WELCOME, **{name: source for name, (source, _, _) in SCRIPT_ENDS.items()}})
    terminal = Terminal(machine)
    for name, (_, written, status) in SCRIPT_ENDS.items():
        start = len(machine.log_path.read_bytes())
        shown = " ".join(terminal.enter(f"run {name}"))
        log = machine.log_path.read_bytes()[start:].replace(f"shell: run {name}\n".encode(), b"", 1)
        assert log == written, name
        if status is not None:
            assert ("=> " in shown) == (status == 0), (name, shown)


# A program that holds every byte, with objects given finalizers and fibers resumed among what it holds, killed from
# another Terminal: its globals and memory come back, so that a large program runs.
HOLDS_ALL_WITH_FINALIZERS = """$keep = []
fails = 0
i = 0
size = 4000
loop do
  while fails < 40
    begin
      i += 1
      $keep << ("x" * size) << [i, i] << {i => i} << (2**300 + i) << :"sym_#{i}_hog" << Array.new(50)
      o = Object.new
      ObjectSpace.define_finalizer(o, proc { }) if i % 20 == 0
      $keep << o
      $keep << Fiber.new { Fiber.yield }.tap(&:resume) if i % 40 == 0
      fails = 0
    rescue NoMemoryError, FiberError
      fails += 1
      size = [size / 2, 8].max
    end
  end
  $hog_full = true
  Serial.log("holding all with finalizers") unless $told
  $told = true
  sleep
rescue NoMemoryError
  fails += 1
end
"""
LARGE = 'a = []; 120.times { a << "z" * 1_000_000 }; print a.size'


def test_a_killed_program_that_holds_all_and_has_finalizers_gives_everything_back(boot):
    machine = boot(files={**NO_WELCOME, "hog.rb": HOLDS_ALL_WITH_FINALIZERS, "large.rb": LARGE,
                          "asks.rb": "print [defined?($hog_full), defined?($keep)].inspect"})
    terminal = Terminal(machine)

    def used():
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    before = used()
    Terminal(machine).start("run hog.rb")
    machine.wait_for_log("^holding all with finalizers$")
    terminal = Terminal(machine)
    pid = next(re.match(r"\s*(\d+)", line)[1] for line in terminal.enter("ps") if "run hog.rb" in line)
    full = used()
    terminal.enter(f"kill {pid}")
    machine.wait_until(lambda: terminal.enter("run asks.rb")[0] == "[nil, nil]", "the killed program's globals gone")
    machine.wait_until(lambda: used() < before + (full - before) // 4, "the memory that the killed program held")
    assert terminal.enter("run large.rb")[0] == "120"


def kill_from_another_terminal(machine, task):
    """Kills the first task of that name that `ps` in a new Terminal lists, and closes that Terminal."""
    other = Terminal(machine)
    pid = next(found[1] for line in other.enter("ps") if (found := re.match(rf"\s*(\d+)\s+{task}\s", line)))
    other.enter(f"kill {pid}")
    machine.press("ctrl+w")


# Code that logs as it spins, in nested ensure clauses, and a finalizer of the program's end that runs the code given.
SPIN_IN_ENSURES = ('begin; Serial.log("holding"); loop {}; ensure; begin; Serial.log("ensuring"); loop {}; ensure; '
                   'Serial.log("ensured"); loop {}; end; end')
FINALIZED_BY = '$k = Object.new; ObjectSpace.define_finalizer($k, proc {{ {} }})\n'
THREE_STOPS = [("^holding$", "ctrl+c"), ("^ensuring$", "ctrl+c"), ("^ensured$", "ctrl+c")]
# Each kind of end: the program, what is done to it once it logs each line (a Ctrl+C, or a kill of the task named
# from another Terminal), and what its Terminal then tells of its end.
ENDS = {
    "ran.rb": ("1 + 1", [], r"^=> 2 ran ran\.rb in \d+ ms$"),
    "raised.rb": ('raise "boom"', [], r"^RuntimeError: boom$"),
    "exited.rb": ("exit 3", [], r"^SystemExit: exit$"),
    "aborted.rb": ('abort "gone"', [], r"^SystemExit: gone$"),
    "bang.rb": ("exit!(3)", [], r"^bang\.rb: killed$"),
    "stopped.rb": ('Serial.log("holding"); loop {}', [("^holding$", "ctrl+c")],
                   r"^\^C  Interrupt: stopped with Ctrl\+C$"),
    "left.rb": ('begin; Serial.log("holding"); loop {}; rescue Interrupt; Serial.log("rescued"); loop {}; end',
                [("^holding$", "ctrl+c"), ("^rescued$", "ctrl+c")], r"^\^C  Interrupt: stopped with Ctrl\+C$"),
    "ended.rb": (SPIN_IN_ENSURES, THREE_STOPS, r"^ended\.rb: killed$"),
    "killed.rb": ('Serial.log("holding"); sleep', [("^holding$", "run killed\\.rb")], r"^killed\.rb: killed$"),
    "bang_in_finalizer.rb": (FINALIZED_BY.format("exit!"), [], r"^bang_in_finalizer\.rb: killed$"),
    "process_bang_in_finalizer.rb": (FINALIZED_BY.format("Process.exit!(3)"), [],
                                     r"^process_bang_in_finalizer\.rb: killed$"),
    "finalizers_ended.rb": (FINALIZED_BY.format(SPIN_IN_ENSURES), THREE_STOPS, r"^finalizers_ended\.rb: killed$"),
    "finalizers_killed.rb": (FINALIZED_BY.format('Serial.log("holding"); sleep'), [("^holding$", "finalizers")],
                             r"^finalizers_killed\.rb: killed$"),
}


# The Terminal tells how each program ended as docs/ruby.md has it: its value and time where it ran to its end, the
# error's class and message where it raised or exited, the stop where one or two Ctrl+C ended it, and the program
# killed where exit! or Process.exit! ended it, in its code or in a finalizer of its end, or where a third Ctrl+C or a
# kill from another Terminal did, in its code or in its finalizers.
def test_the_terminal_tells_each_kind_of_end_of_a_program(boot):
    machine = boot(files={**NO_WELCOME, **{name: source for name, (source, _, _) in ENDS.items()}})
    machine.tolerate(r"^raised\.rb:|^gone$|^task finalizers:")
    terminal = Terminal(machine)
    told = {}
    for name, (_, done_to_it, _) in ENDS.items():
        terminal.start(f"run {name}")
        for pattern, action in done_to_it:
            machine.wait_for_log(pattern)
            if action == "ctrl+c":
                machine.press("ctrl+c")
            else:
                kill_from_another_terminal(machine, action)
        # Once the other Terminal has closed.
        machine.wait_until(lambda: terminal.lines()[:1] == [f"ruby> run {name}"], f"the Terminal of {name}")
        told[name] = " ".join(line.strip() for line in terminal.finish() if line.strip())
    assert {name: told[name] for name, (_, _, pattern) in ENDS.items() if not re.search(pattern, told[name])} == {}


# A program that rescues every stop, in its code and in a task that it adopted, and defines a method of String's.
HOLDS_ON = """class String; def held_on = 1; end
$k = Object.new; ObjectSpace.define_finalizer($k, proc { Serial.log("finalized") })
at_exit { Serial.log("exit sees #{$!.inspect}") }
Velmar.sched.adopt("keeping", Fiber.new { loop { begin; Serial.log("aside"); sleep; rescue Exception; Serial.log("kept"); end } })
loop { begin; Serial.log("holding"); loop {}; rescue Exception; Serial.log("kept"); ensure; Serial.log("ensured"); end }
"""
# How the window is closed, and how many Ctrl+C the program rescued before.
CLOSINGS = {"with ctrl+w, after a Ctrl+C": (lambda machine, window: machine.press("ctrl+w"), 1),
            "with its close button": (lambda machine, window: machine.click(*window.at(20, -TITLE_H // 2)), 0)}


# Closing the Terminal that a program runs in, with the keys or the pointer, ends it as a process whose terminal hangs
# up, whatever it rescues, a Ctrl+C before too: its ensure clause runs, then its exit block, which sees the hang-up,
# and the finalizer of its end; its adopted task ends too, and the log tells of no failure, and what it defined goes
# with it.
def test_closing_the_window_of_a_program_ends_it_however_it_holds_on(boot):
    machine = boot(files={**NO_WELCOME, "holds.rb": HOLDS_ON, "asks.rb": 'print "".respond_to?(:held_on)'})
    for how, (close, stops_before) in CLOSINGS.items():
        terminal = Terminal(machine)
        begun = len(machine.log)

        def held(times):
            return all(len(re.findall(f"^{line}$", machine.log[begun:], re.MULTILINE)) == times
                       for line in ("holding", "aside"))

        terminal.start("run holds.rb")
        machine.wait_until(lambda: held(1), "the program holding")
        for stop in range(stops_before):
            machine.press("ctrl+c")
            machine.wait_until(lambda: held(stop + 2), "the program holding again")
        start = len(machine.log)
        close(machine, machine.focused_window())
        machine.wait_for_log("^finalized$")
        other = Terminal(machine)
        machine.wait_until(lambda: not [line for line in other.enter("ps") if re.search(r"holds\.rb|keeping", line)],
                           "the program's tasks gone")
        assert other.enter("run asks.rb")[0] == "false", how
        assert re.findall("^(?:kept|ensured|exit sees .*|finalized)$", machine.log[start:], re.MULTILINE) == [
            "ensured", "exit sees #<SignalException: SIGHUP>", "finalized"], how
        machine.press("ctrl+w")


# Ways for a program's tasks to hold on while they sleep, each logging "holding" once it holds.
SLEEPS_HOLDING_ON = {
    "a task that sleeps in a fiber that it resumes again whatever ends it":
        'Velmar.sched.adopt("nest", Fiber.new { loop { begin; Fiber.new { Serial.log("holding"); sleep }.resume; '
        'rescue Exception; end } }); sleep',
    "a loop that rescues every sleep's end": 'loop { begin; Serial.log("holding"); sleep; rescue Exception; end }',
    "a sleep in an ensure clause": 'begin; Serial.log("holding"); sleep; ensure; sleep 0.2; end',
    "a sleep two fibers deep in an adopted task": 'Velmar.sched.adopt("deep", Fiber.new { Fiber.new { Fiber.new { '
        'loop { begin; Serial.log("holding"); sleep; rescue Exception; end } }.resume }.resume }); sleep',
}


# However its tasks hold on, nest fibers and sleep, a program whose window is closed ends, run from a file or typed at
# the prompt in a Terminal, or run in Code with F5, and the desktop answers meanwhile: the start menu opens a Terminal,
# in which no task of it is left.
def test_closing_the_window_of_a_program_that_sleeps_in_its_fibers_ends_it(boot):
    machine = boot(files={**NO_WELCOME, **{f"h{index}.rb": source
                                           for index, source in enumerate(SLEEPS_HOLDING_ON.values())}})
    closings = {"with ctrl+w": CLOSINGS["with ctrl+w, after a Ctrl+C"][0],
                "with its close button": CLOSINGS["with its close button"][0]}

    def in_terminal(*lines):
        def start(machine):
            terminal = Terminal(machine)
            for line in lines:
                terminal.start(line)
        return start

    def in_code(file):
        def start(machine):
            Terminal(machine).start(f"edit {file}")
            machine.wait_for_text(f"Code — {file}")
            machine.press("f5")
        return start

    cases = [(f"{how}, run, {closing}", in_terminal(f"run h{index}.rb"), close)
             for index, how in enumerate(SLEEPS_HOLDING_ON) for closing, close in closings.items()]
    first = next(iter(SLEEPS_HOLDING_ON))
    cases += [(f"{first}, typed at the prompt, {closing}", in_terminal("irb", SLEEPS_HOLDING_ON[first]), close)
              for closing, close in closings.items()]
    cases += [(f"{first}, in Code, {closing}", in_code("h0.rb"), close) for closing, close in closings.items()]
    left = {}
    for case, start, close in cases:
        start(machine)
        machine.wait_for_log("^holding$")
        close(machine, machine.focused_window())
        other = Terminal(machine)
        if tasks := [line for line in other.enter("ps") if re.search(r"h\d\.rb|nest|deep|irb|sleep", line)]:
            left[case] = tasks
        machine.press("ctrl+w")
    assert left == {}


# Ways for a program's fiber to hold on, and ways for its code to reach that fiber, which logs "holding" as it begins.
FIBER_HOLDS = {
    "spins": "loop {}",
    "sleeps": "loop { begin; sleep; rescue Exception; end }",
    "waits timed on a condition variable":
        "m = Mutex.new; c = ConditionVariable.new; m.synchronize { loop { begin; c.wait(m, 0.05); rescue Exception; end } }",
    "pops a Queue that never fills": "q = Queue.new; loop { begin; q.pop; rescue Exception; end }",
}
FIBERS_REACHED = {
    "resumed two deep": 'Fiber.new { Fiber.new { Serial.log("holding"); HOLD }.resume }.resume',
    "an Enumerator's next value": 'Enumerator.new { |y| Serial.log("holding"); HOLD }.next',
    "resumed in an adopted task":
        'Velmar.sched.adopt("deep", Fiber.new { Fiber.new { Serial.log("holding"); HOLD }.resume }); sleep',
    "gone back to by a transfer from one that it resumed":
        'Fiber.new { f = Fiber.current; Fiber.new { f.transfer }.transfer; Serial.log("holding"); HOLD }.resume',
    "transferred to": 'Fiber.new { Serial.log("holding"); HOLD }.transfer',
    "transferred to from one that it resumed": 'Fiber.new { Fiber.new { Serial.log("holding"); HOLD }.transfer }.resume',
    "resumed from one that it transferred to":
        'Fiber.new { Fiber.new { Serial.log("holding"); HOLD }.resume }.transfer',
}


# However a program's fiber holds on, and however its code went into that fiber, a ticker in another Terminal goes on
# ticking, and closing the program's window with Ctrl+W ends it, run from a file or typed at the prompt: the start menu
# opens a Terminal, in which no task of it is left.
def test_a_program_that_holds_on_in_its_fibers_holds_up_no_other_and_its_window_ends_it(boot):
    sources = {f"{hold}, {reach}": FIBERS_REACHED[reach].replace("HOLD", FIBER_HOLDS[hold])
               for reach in FIBERS_REACHED for hold in FIBER_HOLDS}
    machine = boot(files={**NO_WELCOME, "tick.rb": TERMINAL_TICKER,
                          **{f"f{index}.rb": source for index, source in enumerate(sources.values())}})
    Terminal(machine).start("run tick.rb")
    cases = [(f"{case}, run", [f"run f{index}.rb"]) for index, case in enumerate(sources)]
    cases += [(f"{case}, typed at the prompt", ["irb", sources[case]])
              for case in (f"spins, {reach}" for reach in FIBERS_REACHED)]
    left = {}
    for case, lines in cases:
        terminal = Terminal(machine)
        for line in lines:
            terminal.start(line)
        machine.wait_for_log("^holding$")
        assert_ticking(machine)
        machine.press("ctrl+w")
        other = Terminal(machine)
        if tasks := [line for line in other.enter("ps") if re.search(r"f\d+\.rb|deep|irb", line)]:
            left[case] = tasks
        machine.press("ctrl+w")
    assert left == {}


# What a program keeps on its top level's `main`, on the thread object and on TOPLEVEL_BINDING, 90 MB in all, and
# their freeze, are its own as a process's are: a program beside it reads a fresh process's, and once it has ended,
# killed or by itself, a later one has the memory too, which it would not have if those stayed.
KEEPS_AT_TOP = """@big = "x" * 30_000_000
Thread.current.instance_variable_set(:@big2, "y" * 30_000_000)
TOPLEVEL_BINDING.local_variable_set(:big3, "z" * 30_000_000)
Thread.current.freeze
TOPLEVEL_BINDING.freeze
Serial.log("kept")
sleep if ARGV[0]
"""
READS_TOP = """Serial.log("top " + [(@big || "").size, (Thread.current.instance_variable_get(:@big2) || "").size,
  (TOPLEVEL_BINDING.local_variable_get(:big3) rescue "").size, Thread.current.frozen?, TOPLEVEL_BINDING.frozen?,
  (Thread.current[:q] = 1), Thread.current.thread_variable_set(:q, 2)].inspect)
if ARGV[0]
  GC.start
  Serial.log("made #{("w" * 110_000_000).size / 1_000_000} MB")
end
"""
FRESH_TOP = "top [0, 0, 0, false, false, 1, 2]"


def test_what_a_program_keeps_at_its_top_level_is_its_own_and_goes_with_it(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "keeps.rb": KEEPS_AT_TOP, "reads.rb": READS_TOP})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run keeps.rb sleep")
    machine.wait_for_log("^kept$")
    terminal = Terminal(machine)
    start = len(machine.log)
    terminal.enter("run reads.rb")
    pid = next(re.match(r"\s*(\d+)", line)[1] for line in terminal.enter("ps") if "run keeps.rb" in line)
    terminal.enter(f"kill {pid}")
    terminal.enter("run reads.rb big")
    terminal.enter("run keeps.rb")
    terminal.enter("run reads.rb big")
    assert logged(machine.log[start:], "^(?:top|made|kept) .*$|^kept$") == [
        FRESH_TOP, FRESH_TOP, "made 110 MB", "kept", FRESH_TOP, "made 110 MB"]
    assert_ticking(machine)
