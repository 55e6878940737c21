"""What a program leaves on the objects that every program reaches, main, the thread and the interpreter's own, goes
with it, as a process's does under Linux."""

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
