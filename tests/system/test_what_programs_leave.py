"""What a program leaves on the objects that every program reaches, main, the thread and the interpreter's own, goes
with it, as a process's does under Linux."""

import re

from machine import PATIENCE
from terminal import Terminal
from test_program_exit import NO_WELCOME, logged, on_the_host

# Instance variables of the top level's main, of the one thread and of the interpreter's shared objects, a local of the
# top-level binding, a word in a constant's array, and a freeze of the thread.
LEAVES = """@kept = "x" * 1000
Thread.current.instance_variable_set(:@kept, 1)
TOPLEVEL_BINDING.local_variable_set(:kept, 1)
RubyVM::OPTS << "kept"
ThreadGroup::Default.instance_variable_set(:@kept, 1)
Ractor.current.instance_variable_set(:@kept, 1)
Thread.current.freeze
print "left"
"""
FINDS = """Serial.log("finds " + [instance_variables, Thread.current.instance_variables,
  TOPLEVEL_BINDING.local_variable_defined?(:kept), RubyVM::OPTS.include?("kept"),
  ThreadGroup::Default.instance_variables, Ractor.current.instance_variables,
  Thread.current.frozen?, (begin; Thread.current[:fresh] = 1; rescue => e; e.class; end),
  (Thread.current.thread_variable_set(:fresh, 2) rescue $!.class)].inspect)
"""


def test_what_a_program_leaves_on_shared_objects_goes_with_it(boot):
    machine = boot(files={**NO_WELCOME, "leaves.rb": LEAVES, "finds.rb": FINDS})
    terminal = Terminal(machine)
    assert terminal.enter("run leaves.rb")[0] == "left"
    terminal.enter("run finds.rb")
    assert logged(machine.log, "^finds .*$") == logged(on_the_host(FINDS), "^finds .*$")



# Objects that the interpreter or the system hands to every program that asks, by the code that asks for them.
HANDED_OUT = [":upcase.to_proc", "proc { |&b| b }.call(&:downcase)", "method(:puts).to_proc", "ENV", "ARGF", "$stdin",
              "Encoding::UTF_8", "Encoding.list", "Signal.list", "GC.stat", "Struct.new(:a).members",
              "caller_locations(0)[0]", "Comparable.instance_method(:==)", "Velmar.sched", "Velmar.sched.tasks[0]",
              "Velmar.wm", "Velmar.files", "Velmar.app_names", "Velmar.wm.windows[0].app"]
# Each way in, as it is made and as it is read; the freeze comes last, since it shuts the others.
WAYS = [("@kept = 1", "instance_variable_get(:@kept)"),
        ("def kept = 1", "respond_to?(:kept)"),
        ("extend(Module.new { def kept_by_extend = 1 })", "respond_to?(:kept_by_extend)"),
        ("self << 'kept' if respond_to?(:<<)", "(include?('kept') rescue nil)"),
        ("freeze", "frozen?")]
THROUGH = "def through(code, way) = eval(code).instance_eval(way)\n"
# Changes each in every way, and waits until another program has read them.
CHANGES = THROUGH + 'Velmar.files.delete("read") if Velmar.files.exist?("read")\n' + "".join(
    f"(through({code!r}, {make!r}) rescue nil)\n" for code in HANDED_OUT for make, _ in WAYS) + """Serial.log("changed")
sleep 0.05 until Velmar.files.exist?("read")
"""
READS = THROUGH + "Serial.log('reads ' + [" + ", ".join(
    f"(through({code!r}, {read!r}) rescue $!.class)" for code in HANDED_OUT for _, read in WAYS) + """].map(&:inspect).join(" | "))
Velmar.files["read"] = ""
"""


def test_what_a_program_does_to_what_every_program_is_handed_is_seen_by_no_other(boot):
    ended = 'sleep 0.05 while Velmar.sched.tasks.any? { _1.name == "run changes.rb" }\n'
    machine = boot(files={**NO_WELCOME, "changes.rb": CHANGES, "reads.rb": READS, "after.rb": ended + READS})
    first = Terminal(machine)
    first.enter("run reads.rb")
    first.start("run changes.rb")
    machine.wait_for_log("^changed$")
    second = Terminal(machine)
    second.enter("run reads.rb")
    second.enter("run after.rb")
    rows = [f"{code}: {read}" for code in HANDED_OUT for _, read in WAYS]
    before, meanwhile, after = [dict(zip(rows, line.split(" | "))) for line in logged(machine.log, "(?<=^reads ).*$")]
    assert [(row, before[row], meanwhile[row]) for row in rows if meanwhile[row] != before[row]] == []
    assert [(row, before[row], after[row]) for row in rows if after[row] != before[row]] == []


# A program gives 100,000 plain objects an instance variable of a new name each. The next, in the same Terminal, keeps
# 2,000 objects of one new name each, as a fresh process under Linux does at once in little memory: were the first's
# places still Object's, each of its objects would have room for all of them, 800 KB, and memory would run out. A third
# names some of the first's names again, on plain objects and a string, and reaches them every way Ruby has, with
# what a fresh process answers: the order of `instance_variables` is that in which the program first gave each name.
# Ruby gives each object an instance variable array as long as its class's table of names, so the 100,000 names cost
# some 40 GB of allocations, and the program takes a minute or more of an emulated machine's time.
LONG_RUN = 4 * PATIENCE
NAMES_MANY = '100_000.times { |i| Object.new.instance_variable_set("@w#{i}", i) }; print "named"'
NAMES_FEW = 'kept = Array.new(2000) { |i| Object.new.tap { _1.instance_variable_set("@b#{i}", i) } }\n' \
    'print kept.size, " ", kept.last.instance_variables.inspect'
NAMES_AGAIN = """a = Object.new
a.instance_variable_set(:@w7, 1); a.instance_variable_set(:@x, 2); a.instance_variable_set(:@w3, 3)
b = Object.new
b.instance_variable_set(:@w3, 4); b.instance_variable_set(:@w7, 5)
def b.peek = [@w7, @w3, @w99_999]
def b.poke = (@w7 = 6; @w99_998 = 7)
Object.class_eval { attr_accessor :w3 }
s = +"text"
s.instance_variable_set(:@w9, 8); s.instance_variable_set(:@y, 9)
dup, clone = a.dup, a.clone(freeze: true)
copies = Marshal.load(Marshal.dump([a, s]))
removed = a.remove_instance_variable(:@x)
frozen = (clone.instance_variable_set(:@z, 1) rescue $!.class)
b.w3 = 10
found = [a.instance_variables, b.instance_variables, b.peek, b.poke, b.peek, b.w3, b.instance_variables,
  s.instance_variables, dup.instance_variables, clone.instance_variables, clone.frozen?,
  copies.map(&:instance_variables), removed, a.instance_variable_defined?(:@x), a.instance_variable_get(:@w3),
  frozen, a.inspect.sub(/0x\\h+/, ""), Object.new.instance_variables]
Serial.log("again " + found.inspect)
"""


def test_a_programs_instance_variables_on_shared_classes_cost_a_later_program_nothing(boot):
    machine = boot(files={**NO_WELCOME, "many.rb": NAMES_MANY, "few.rb": NAMES_FEW, "again.rb": NAMES_AGAIN})
    terminal = Terminal(machine)
    assert terminal.enter("run many.rb", LONG_RUN)[0] == "named"
    assert terminal.enter("run few.rb")[0] == "2000 [:@b1999]"
    terminal.enter("run again.rb")
    assert logged(machine.log, "^again .*$") == logged(on_the_host(NAMES_AGAIN), "^again .*$")


# Another program's code that runs on while the places go: it read two of the first program's names through an
# instruction and one through an attribute while they were Object's, and once the first has ended and its places are
# taken back, it names them again and reads them the same ways, in the order that it gave them, as a fresh process.
NAMES_WAITING = """100_000.times { |i| Object.new.instance_variable_set("@w#{i}", i) }
Velmar.files["named"] = ""
sleep 0.05 until Velmar.files.exist?("cached")
print "named"
"""
CACHES = """sleep 0.05 until Velmar.files.exist?("named")
class Object
  attr_reader :w99_998
  def peek = [@w99_999, @w99_997]
end
o = Object.new
o.peek; o.w99_998
Velmar.files["cached"] = ""
sleep 0.05 until Velmar.files.exist?("go")
o.instance_variable_set(:@w99_999, 1); o.instance_variable_set(:@w99_998, 2)
Serial.log("cached " + [o.peek, o.w99_998, o.instance_variables].inspect)
"""


def test_code_that_runs_on_keeps_no_place_that_an_ended_program_gave(boot):
    machine = boot(files={**NO_WELCOME, "many.rb": NAMES_WAITING, "caches.rb": CACHES,
                          "go.rb": 'Velmar.files["go"] = ""'})
    Terminal(machine).start("run caches.rb")
    terminal = Terminal(machine)
    assert terminal.enter("run many.rb", LONG_RUN)[0] == "named"
    terminal.enter("run go.rb")
    assert machine.wait_for_log("^cached (.*)$")[1] == "[[1, nil], 2, [:@w99_999, :@w99_998]]"


# Programs that hold tens of megabytes through what the interpreter or the system keeps past their code: a symbol's
# proc from the interpreter's cache, symbols of long text with their procs, the captures of a finalizer that its end
# runs, long lines of the serial log, and a last value that the Terminal shows, and the output of a task killed while it
# printed.
# Once each has ended and a collection has run, the memory in use is back within a megabyte of what it was before.
HOLD_PAST_THEIR_CODE = {
    "symbol_proc": 'pr = :upcase.to_proc; pr.instance_variable_set(:@big, "b" * 20_000_000); nil',
    "finalizer": 's = "y" * 30_000_000; ObjectSpace.define_finalizer(Object.new, proc { s.size }); nil',
    "serial_log": '200.times { Serial.log("l" * 20_000) }; nil',
    "value": '"v" * 20_000_000',
    # Symbols of long text that no code names, made both ways, their procs, and a block of one that C code yields to.
    "long_symbols": ('[("w" * 20_000_000).to_sym, ("i" * 20_000_000).intern]'
                     '.map { [_1.to_proc, ([1].map(&_1) rescue 0)] }; nil'),
    # What a task was printing when it was killed, its output waiting for the Terminal.
    "killed_output": ('w = Velmar.sched.adopt("w", Fiber.new { STDOUT.write("o" * 30_000_000) })\n'
                      'sleep 0.5\nVelmar.sched.kill(w)\nnil'),
}


def test_what_an_ended_program_held_past_its_code_comes_back_at_the_next_collection(boot):
    machine = boot(files={**NO_WELCOME, "gc.rb": "GC.start", **{f"{name}.rb": code
                                                               for name, code in HOLD_PAST_THEIR_CODE.items()}})
    terminal = Terminal(machine)

    def used():
        terminal.enter("run gc.rb")
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    used()
    kept = {}
    for name in HOLD_PAST_THEIR_CODE:
        before = used()
        terminal.enter(f"run {name}.rb")
        kept[name] = used() - before
    assert {name: grown for name, grown in kept.items() if grown > 1024} == {}, kept


# Programs one after another that each make a canvas of 64 MB, a quarter of the machine: the pixels of each go as it
# ends, as an ended process's memory does, and are the next one's, with no collection asked for between them.
def test_the_canvases_of_a_program_go_at_its_end(boot):
    machine = boot(files={**NO_WELCOME, "canvas.rb": "c = Canvas.new(4096, 4096); print c.w"})
    terminal = Terminal(machine)

    def used():
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    before = used()
    runs = [(terminal.enter("run canvas.rb")[0], used() - before) for _ in range(5)]
    assert [(printed, grown) for printed, grown in runs if printed != "4096" or grown > 4096] == [], runs
