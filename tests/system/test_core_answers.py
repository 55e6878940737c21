"""What the interpreter's core classes answer a program in the booted image, as Ruby under Linux answers a process."""

import re

from machine import INSTRUCTION_CLOCK, KEPT_BUSY
from terminal import SPINNER, Terminal, run_beside_a_spinner

NO_WELCOME = {"settings": "welcome=no\n"}


def run_for_answers(boot, source, names):
    """Boots, runs the source as a program, and answers the machine and what the program logged for each name."""
    machine = boot(files={**NO_WELCOME, "answers.rb": source})
    Terminal(machine).start("run answers.rb")
    return machine, dict(machine.wait_for_log(rf"^({name}): (.*)$").groups() for name in names)

# Each line logs what it answers, or what it raised.
ANSWERS = """def answer(name)
  Serial.log("#{name}: #{yield.inspect}")
rescue Exception => e
  Serial.log("#{name}: #{e.class}: #{e.message}")
end
answer("quiet keywords") { $VERBOSE = false; Struct.new(:a).new(a: 1).to_a }
answer("verbose keywords") { $VERBOSE = true; Struct.new(:b).new(b: 2).to_a }
answer("stress") { (1..30).count { GC.stress = true; 20.times { [] }; GC.stress = false; GC.stress } }
answer("nil.freeze") { [nil.freeze, nil.frozen?, true.freeze, 2.freeze, (2**70).freeze.frozen?, :a.freeze, 1.5.freeze] }
answer("freezing loaded") { Marshal.load(Marshal.dump([nil, true, 1, :a]), :freeze.to_proc) }
answer("ENV's enumerators") { %i[reject! delete_if select! filter! keep_if].map { ENV.send(_1).size - ENV.size } }
answer("ENV picked from") { ENV.reject! { true } }
answer("sleep for nil") { sleep(nil) }
answer("waiting on nil") { ConditionVariable.new.wait(nil) }
answer("normalized") { ["e\u0301".unicode_normalize, "é".unicode_normalize(:nfd).codepoints, "ｱ①".unicode_normalize(:nfkc),
  "한".unicode_normalize(:nfd).codepoints, "é".encode("UTF-16LE").unicode_normalize(:nfd).encoding,
  "e\u0301".unicode_normalized?, "abc".unicode_normalized?(:nfkd), (s = +"e\u0301"; s.unicode_normalize!; s)] }
answer("normalizing EUC-JP") { "a".force_encoding("EUC-JP").unicode_normalize }
answer("normalizing to x") { "a".unicode_normalize(:x) }
answer("changing the forms") { def UnicodeNormalize.normalize(*) = "" }
answer("changing the tables") { UnicodeNormalize.constants.map { UnicodeNormalize.const_get(_1) }.all?(&:frozen?) }
answer("replicating") { Encoding::UTF_8.replicate("UTF-8-ANOTHER") }
answer("constants kept") { state = RubyVM.stat(:global_constant_state); sleep 0.1; RubyVM.stat(:global_constant_state) - state }
answer("slots counted alike") do
  stat, count = {}, {}
  21.times.count do |time| # the first makes the caches of its calls
    sleep 0.01
    GC.stat(stat)
    ObjectSpace.count_objects(count)
    time > 0 && count[:TOTAL] - count[:FREE] != stat[:heap_live_slots]
  end
end
answer("process group") { [Process.pid, Process.getpgid(0), Process.getpgrp, Process.getsid, Process.getpriority(0, 0)] }
answer("new session") { Process.setsid }
answer("changing nothing") { [(GC.auto_compact = false), GC.auto_compact, GC::Profiler.disable, GC::Profiler.clear,
  (RubyVM.keep_script_lines = false), (Thread.current.report_on_exception = true), (Thread.abort_on_exception = false),
  (Thread.current.priority = 0), (Thread.current.name = nil), (Thread.ignore_deadlock = false),
  (ENV["PATH"] = ENV["PATH"]), ENV.delete("UNSET"), ENV.delete("UNSET") { _1 }, ENV.replace(ENV.to_h).equal?(ENV),
  ENV.update("UNSET" => nil).equal?(ENV)] }
answer("compacting") { GC.auto_compact = true }
answer("profiled") { GC::Profiler.enable; GC.start; [GC::Profiler.raw_data.size > 0, GC::Profiler.total_time >= 0,
  GC::Profiler.result.start_with?("GC "), (GC::Profiler.clear; GC::Profiler.raw_data), GC::Profiler.disable] }
answer("syntax trees") { [RubyVM::AbstractSyntaxTree.of(method(:answer)).type,
  RubyVM::AbstractSyntaxTree.of(proc { 1 + 2 }, keep_script_lines: true).source,
  RubyVM::AbstractSyntaxTree.of(caller_locations(0, 1).first).first_lineno == __LINE__,
  (eval("def evaluated = 1"); RubyVM::AbstractSyntaxTree.of(method(:evaluated)) rescue $!.message)] }
"""
ANSWERED = {
    "quiet keywords": "[{:a=>1}]",
    "verbose keywords": "[{:b=>2}]",
    "stress": "0",
    "nil.freeze": "[nil, true, true, 2, true, :a, 1.5]",
    "freezing loaded": "[nil, true, 1, :a]",
    "ENV's enumerators": "[0, 0, 0, 0, 0]",
    "ENV picked from": "NotImplementedError: reject!() function is unimplemented on this machine",
    "sleep for nil": "TypeError: can't convert NilClass into time interval",
    "waiting on nil": "TypeError: can't convert NilClass into time interval",
    "normalized": '["é", [101, 769], "ア1", [4370, 4449, 4523], #<Encoding:UTF-16LE>, false, true, "é"]',
    "normalizing EUC-JP": "Encoding::CompatibilityError: Unicode Normalization not appropriate for EUC-JP",
    "normalizing to x": "ArgumentError: Invalid normalization form x.",
    "changing the forms": "FrozenError: can't modify frozen Module: UnicodeNormalize",
    "changing the tables": "true",
    "replicating": "NotImplementedError: replicate() function is unimplemented on this machine",
    "constants kept": "0",
    "slots counted alike": "0",
    "process group": "[1, 1, 1, 1, 0]",
    "new session": "Errno::EPERM: Operation not permitted",
    "changing nothing": '[false, false, nil, nil, false, true, false, 0, nil, false, nil, nil, "UNSET", true, true]',
    "compacting": "NotImplementedError: auto_compact=() function is unimplemented on this machine",
    "profiled": "[true, true, true, [], nil]",
    "syntax trees": '[:SCOPE, "{ 1 + 2 }", true, "cannot get AST for method defined in eval"]',
}


# Values that ended the machine, and warnings in methods called with keywords, which were raised as ArgumentError;
# and GC.stress switched off again, which a preemption inside GC.stress= could leave on for good; ENV's deletions
# without a block, which change nothing and answer an enumerator; a sleep for nil, which slept for ever; Unicode's
# normal forms, whose Ruby files could not be loaded, and which no program changes for the others; a replica of an
# encoding, which would stay in the table that every program shares; the constants of a program's own streams, whose
# swap at each switch of tasks had every program look up each of its constants again, allocating an entry as it
# did, so that the collector's count of live slots and ObjectSpace's differed; the process's group and session,
# which it leads, and its priority, where each raised ENOSYS; calls that change nothing, which were refused, and the
# collector's profile, which was; and the syntax trees of a program's methods, procs and frames, which raised as for
# code that it evaluated itself.
def test_core_methods_answer_every_value_as_under_linux(boot):
    assert run_for_answers(boot, ANSWERS, ANSWERED)[1] == ANSWERED


# Methods that building the tables of the normal forms could call, each raising while $breaking is true.
NORMALIZE_BREAKER = """$breaking = true
breaks = Module.new do
  %i[load new compile []= default= freeze const_set singleton_method_added].each do |name|
    define_method(name) { |*a, **k, &b| $breaking ? raise("broken") : super(*a, **k, &b) }
  end
end
[Marshal.singleton_class, Regexp.singleton_class, Hash, Module, BasicObject].each { _1.prepend(breaks) }
Serial.log("breaker normalized: #{("e\u0301".unicode_normalize rescue $!.message)}")
$breaking = false
"""
NORMALIZER = """Serial.log("normalized: #{["e\u0301".unicode_normalize, "ｱ①".unicode_normalize(:nfkc),
  "한".unicode_normalize(:nfd).codepoints, UnicodeNormalize::KOMPATIBLE_TABLE.frozen?].inspect}")"""

# How many turns a ticker takes during the first normalization, and how long that lasts, in ticks.
FIRST_NORMALIZER = """turns = 0
ticker = Velmar.sched.adopt("ticker", Fiber.new { loop { turns += 1; Fiber.yield } })
sleep 0.05
before, started = turns, Port.ticks
"e\u0301".unicode_normalize
during, took = turns - before, Port.ticks - started
Velmar.sched.kill(ticker)
Serial.log("ticker's turns #{during} in #{took}")
"""


# The tables come as the first string is normalized, and a program that breaks what their building could call, then
# normalizes first, breaks no later program's normal forms.
def test_the_first_normalization_is_shaped_by_no_programs_redefinitions(boot):
    machine = boot(files={**NO_WELCOME, "b.rb": NORMALIZE_BREAKER, "n.rb": NORMALIZER})
    terminal = Terminal(machine)
    terminal.enter("run b.rb")
    assert machine.wait_for_log(r"^breaker normalized: (.*)$").group(1) == "é"
    terminal.enter("run n.rb")
    assert machine.wait_for_log(r"^normalized: (.*)$").group(1) == '["é", "ア1", [4370, 4449, 4523], true]'


TIMES = """cpu = -> { Process.clock_gettime(Process::CLOCK_PROCESS_CPUTIME_ID) }
task = -> { Process.clock_gettime(Process::CLOCK_THREAD_CPUTIME_ID) }
wall = -> { Process.clock_gettime(Process::CLOCK_MONOTONIC) }
emulations = %i[GETRUSAGE_BASED_CLOCK_PROCESS_CPUTIME_ID TIMES_BASED_CLOCK_PROCESS_CPUTIME_ID
                CLOCK_BASED_CLOCK_PROCESS_CPUTIME_ID].map { Process.clock_gettime(_1).class }
Serial.log("times: #{Process.times.class} #{Process.clock_getres(Process::CLOCK_PROCESS_CPUTIME_ID)} #{emulations}") rescue
  Serial.log("times: #{$!.class}")
before, task_before = cpu.(), task.()
sleep 1
slept = cpu.() - before
spun, started, task_spun = cpu.(), wall.(), task.()
nil until cpu.() - spun >= 0.5
took = wall.() - started
times = Process.times
Serial.log("slept #{slept.round(2)} spun in #{took.round(2)} of the task #{(task.() - task_spun).round(2)}")
Serial.log("times #{(times.utime - cpu.()).abs < 0.05} #{times.stime} #{times.cutime} #{times.cstime}")
"""


# A program's processor time is what its task had, and not the ticks since boot: a sleep costs it next to nothing, and
# beside another program that spins it takes longer than its processor time to spin for half a second of it.
def test_a_programs_times_are_the_processor_time_its_tasks_had(boot):
    machine = boot(files={**NO_WELCOME, **SPINNER, "times.rb": TIMES})
    run_beside_a_spinner(machine, "times.rb")
    assert machine.wait_for_log(r"^times: (.*)$").group(1) == "Process::Tms 0.01 [Float, Float, Float]"
    slept, took, task = map(float, machine.wait_for_log(r"^slept (\S+) spun in (\S+) of the task (\S+)$").groups())
    assert slept < 0.2 and took > 0.75 and abs(task - 0.5) < 0.1, (slept, took, task)
    assert machine.wait_for_log(r"^times (.*)$").group(1) == "true 0.0 0.0 0.0"


# Timed waits beside a ticker task, each logging what it answers and how long it took; then a long wait, which Ctrl+C
# ends at once.
WAITS = """def timed(name)
  started = Process.clock_gettime(Process::CLOCK_MONOTONIC)
  answer = yield
  Serial.log("#{name}: #{[answer, (Process.clock_gettime(Process::CLOCK_MONOTONIC) - started).round(1)].inspect}")
end
ticks = 0
ticker = Velmar.sched.adopt("ticker", Fiber.new { loop { ticks += 1; Fiber.yield } })
m = Mutex.new
cv = ConditionVariable.new
timed("timed wait") { m.synchronize { cv.wait(m, 0.3) } }
timed("mutex sleep") { m.synchronize { m.sleep(0.3) } }
waiting = false
Velmar.sched.adopt("waker", Fiber.new { Fiber.yield until waiting; m.synchronize { cv.signal } })
# What a woken wait answers is the whole seconds of the wall clock that it crossed, 1 where it crossed a second's turn.
timed("signalled") { m.synchronize { waiting = true; cv.wait(m, 5) }.between?(0, 1) }
before = ticks
timed("beside the ticker") { m.synchronize { cv.wait(m, 0.2) }; ticks > before + 5 }
Velmar.sched.kill(ticker)
begin
  Serial.log("waiting long")
  started = Process.clock_gettime(Process::CLOCK_MONOTONIC)
  m.synchronize { cv.wait(m, 100) }
rescue Interrupt
  Serial.log("interrupted after #{(Process.clock_gettime(Process::CLOCK_MONOTONIC) - started).round}")
end
"""
WAITED = {
    "timed wait": "[nil, 0.3]",
    "mutex sleep": "[nil, 0.3]",
    "signalled": "[true, 0.0]",
    "beside the ticker": "[true, 0.2]",
}


# A timed wait of a condition variable or a mutex lasts its time through the scheduler's ticks, the other tasks running
# meanwhile, where it ended at the first tick; a signal from another task ends it at once, and so does Ctrl+C.
def test_timed_waits_last_their_time_and_end_when_woken(boot):
    machine, answers = run_for_answers(boot, WAITS, WAITED)
    assert answers == WAITED
    machine.wait_for_log("^waiting long$")
    machine.press("ctrl+c")
    assert machine.wait_for_log(r"^interrupted after (\d+)$").group(1) == "0"


COLLECTED = {"churn.rb": "50.times { GC.start }\nSerial.log(\"churned #{GC.count >= 50}\")\n",
             "count.rb": 'Serial.log("counted #{[GC.count < 50, GC.stat(:count) == GC.count, '
                         'GC.stat(:minor_gc_count) + GC.stat(:major_gc_count) == GC.count, '
                         'GC.count.then { |before| GC.start; GC.count - before }]}")\n'}


# A program counts the collections since it started, as a process does, and not those of the programs before it.
def test_a_program_counts_the_collections_since_it_started(boot):
    machine = boot(files={**NO_WELCOME, **COLLECTED})
    terminal = Terminal(machine)
    terminal.start("run churn.rb")
    assert machine.wait_for_log(r"^churned (.*)$").group(1) == "true"
    terminal.finish()
    terminal.start("run count.rb")
    assert machine.wait_for_log(r"^counted (.*)$").group(1) == "[true, true, true, 1]"


# A ticker in a Terminal of its own, on the instruction clock, which logs each longer wait between its tenths of a second.
TICKER = KEPT_BUSY + """last, worst = Port.ticks, 0
Serial.log("ticking")
loop do
  sleep 0.1
  now = Port.ticks
  Serial.log("waited #{worst = now - last} ticks") if now - last > worst
  last = now
end
"""
# Long texts on standard error, which goes to the serial line, written in each way Ruby has.
LONG_ERRORS = """text = "~" * 600_000
answers = [$stderr.write(text, "\\n"), warn(text), $stderr.print(text, "\\n", text, "\\n"),
           $stderr.syswrite("#{text[0, 100]}\\n"), IO.select(nil, [$stdout, $stderr], nil, 0)&.map(&:size)]
Serial.log("\\nwritten #{answers}")
"""


# The line takes a little of a long text at a time, in calls that keep interrupts off, and Ruby comes back for the
# rest: the text is written whole, though the ticker's lines may come between its parts, and the ticker in the other
# Terminal waits for none of it.
def test_long_texts_on_standard_error_hold_up_no_other_program(boot):
    machine = boot(files={**NO_WELCOME, "ticker.rb": TICKER, "errors.rb": LONG_ERRORS}, extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run ticker.rb")
    machine.wait_for_log("^ticking$")
    Terminal(machine).start("run errors.rb")
    assert machine.wait_for_log(r"^written (.*)$").group(1) == "[600001, nil, nil, 101, [0, 2, 0]]"
    assert machine.log.count("~") == 4 * 600000 + 100
    assert max(map(int, re.findall(r"^waited (\d+) ticks$", machine.log, re.MULTILINE))) < 50


# A select with a zero timeout answers what is ready, as under Linux, though an interrupt is pending as it begins: under
# GC.stress the collection that its sets of descriptors cause finds the finalizer of an object that has died, whose
# run is due at once.
PENDING_SELECTS = """GC.stress = true
answers = Array.new(30) { ObjectSpace.define_finalizer(Object.new, proc {}); IO.select(nil, [$stdout, $stderr], nil, 0) }
GC.stress = false
Serial.log("selected #{answers.map { _1&.map(&:size) }.uniq}")
"""


def test_a_zero_timeout_select_answers_what_is_ready_though_an_interrupt_is_pending(boot):
    machine = boot(files={**NO_WELCOME, "selects.rb": PENDING_SELECTS})
    Terminal(machine).start("run selects.rb")
    assert machine.wait_for_log(r"^selected (.*)$").group(1) == "[[0, 2, 0]]"


# One program's wake-ups and interrupts, of the thread that every task shares, its own waits' signals among them, end
# no wait of another's early: each lasts its time, as under Linux, where they would reach only the first program's
# own thread.
WAKER = """m = Mutex.new
cv = ConditionVariable.new
Velmar.sched.adopt("signaller", Fiber.new { loop { m.synchronize { cv.signal }; Fiber.yield } })
Serial.log("waking")
loop do
  Thread.current.wakeup
  Thread.main.run
  m.synchronize { cv.broadcast; cv.wait(m, 0.001) }
  begin; Thread.current.raise("own"); rescue RuntimeError; end
  Fiber.yield
end
"""
WAITER = """def timed(name)
  started = Process.clock_gettime(Process::CLOCK_MONOTONIC)
  yield
  Serial.log("#{name}: #{(Process.clock_gettime(Process::CLOCK_MONOTONIC) - started).round(1)}")
end
m = Mutex.new
cv = ConditionVariable.new
timed("sleep") { sleep 2 }
timed("mutex sleep") { m.synchronize { m.sleep(2) } }
timed("timed wait") { m.synchronize { cv.wait(m, 2) } }
"""
WOKEN_BY_NOBODY = {"sleep": "2.0", "mutex sleep": "2.0", "timed wait": "2.0"}


def test_no_programs_wake_ups_end_anothers_waits(boot):
    machine = boot(files={**NO_WELCOME, "waker.rb": WAKER, "waiter.rb": WAITER})
    Terminal(machine).start("run waker.rb")
    machine.wait_for_log("^waking$")
    Terminal(machine).start("run waiter.rb")
    waited = dict(machine.wait_for_log(rf"^({name}): (.*)$").groups() for name in WOKEN_BY_NOBODY)
    assert waited == WOKEN_BY_NOBODY


# Reading the tables lets the other tasks run: a ticker beside the first normalization takes its turns all along, where
# a read that held the processor would leave it one at most. They are counted rather than timed: ticks that QEMU makes
# up after the host has kept it waiting would lengthen a gap between turns though nothing held the processor.
def test_the_first_normalization_is_preempted(boot):
    machine = boot(files={**NO_WELCOME, "n.rb": FIRST_NORMALIZER})
    Terminal(machine).start("run n.rb")
    turns, took = map(int, machine.wait_for_log(r"^ticker's turns (\d+) in (\d+)$").groups())
    assert turns >= 3, (turns, took)
