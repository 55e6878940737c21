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
