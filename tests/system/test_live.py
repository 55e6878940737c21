"""The user's Ruby in the booted image: the examples, share links, and code that does its worst."""

import base64
import re
import shutil
import subprocess

import pytest
from machine import INSTRUCTION_CLOCK, KEPT_BUSY, PATIENCE
from terminal import PROMPT, Terminal

NO_WELCOME = {"settings": "welcome=no\n"}
ENDS = 0


def unimplemented(name):
    """What Ruby says of what it cannot do here."""
    return re.escape(f"{name}() function is unimplemented on this machine")


# The source, how many times Ctrl+C it takes, and what is then said of it.
HOSTILE = [
    ("loop {}", 1, "Ctrl\\+C"),
    ("Fiber.new { loop {} }.resume", 1, "Ctrl\\+C"),
    ("Enumerator.new { loop {} }.next", 1, "Ctrl\\+C"),
    ("begin; loop {}; ensure; Serial.log('holding'); loop {}; end", 2, "Ctrl\\+C"),
    ("('a' * 60 + '!').match?(/^(a+)+$/)", 1, "Ctrl\\+C"),
    ("7**20_000_000 * 3**9_000_000 while true", 1, "Ctrl\\+C"),
    ("(1..).sum", 1, "Ctrl\\+C"),
    ("sleep", 1, "Ctrl\\+C"),
    ("loop { Fiber.yield }", 1, "Ctrl\\+C"),
    ("IO.select(nil, nil, nil, 1e6)", 1, "Ctrl\\+C"),
    # The null device is ready at once, for reading at its end, so that a load of it runs nothing and answers.
    ("raise [load('/dev/null'), IO.select([File.open(File::NULL)]).first.size].inspect", ENDS, re.escape("[true, 1]")),
    ("loop { Velmar.wm.notify('again') }", 1, "Ctrl\\+C"),
    ("down = ->(n) { [n].each { down.(n + 1) } }; down.(0)", ENDS, "SystemStackError"),
    ("a = []; 100_000.times { a = [a] }; a.hash", ENDS, "SystemStackError"),
    # Deep in a fiber, as in a task, the overflow is raised where it happens.
    *((f"raise 10.times.map {{ Fiber.new {{ down = ->(n) {{ {step} }}; "
       "begin; down.(0); rescue SystemStackError; :rescued; end }.resume }.uniq.inspect", ENDS, r"\[:rescued\]")
      for step in ("[n].map { down.(n + 1) }", "[1].each { down.(n + 1) }")),
    ("a = []; loop { a << 'x' * 1_000_000 }", ENDS, "NoMemoryError"),
    ("a = []; loop { a << Canvas.new(900, 900, 1) }", ENDS, "NoMemoryError"),
    ("a = []; loop { a << Fiber.new { Fiber.yield }.tap(&:resume) }", ENDS, "NoMemoryError|FiberError: can't alloc"),
    ("Array.new(2**40)", ENDS, "NoMemoryError"),
    ("exit", ENDS, "SystemExit"),
    ("exit!", ENDS, "killed"),
    ("Process.exit!(1)", ENDS, "killed"),
    ("abort", ENDS, "SystemExit"),
    ("Thread.exit", ENDS, "SystemExit"),
    ("raise Exception", ENDS, "Exception"),
    ("throw :out", ENDS, "UncaughtThrowError"),
    ("Process.kill(:KILL, $$)", ENDS, "EPERM"),
    ("trap(:INT) {}; trap('ALRM', 'IGNORE')", ENDS, "reserved"),
    ("Signal.method(:trap).super_method.call('ALRM') {}; loop {}", ENDS, "reserved"),
    ("Thread.new {}.join", ENDS, "ThreadError"),
    ("Ractor.new {}", ENDS, "NotImplementedError"),
    *((source, ENDS, unimplemented(name)) for source, name in [
        ("Ractor.receive", "receive"),
        ("Ractor.yield(1)", "yield"),
        ("Ractor.select(Ractor.current)", "select"),
        ("Ractor.current.take", "take"),
        ("begin; GC.auto_compact = true; rescue NotImplementedError; end; Array.new(100_000) { [] }; GC.start; "
         "GC.compact", "compact"),
        ("GC.auto_compact = true", "auto_compact="),
        ("GC.verify_compaction_references(toward: :empty)", "verify_compaction_references"),
        ("b = RubyVM::InstructionSequence.compile('[1, 2].sum').to_binary; b[-9, 2] = 'zz'; "
         "RubyVM::InstructionSequence.load_from_binary(b).eval", "load_from_binary"),
        ("syscall(60, 0)", "syscall"),
        ("syscall(231, 3)", "syscall"),
        ("fork {}", "fork"),
        ("`ls`", "`"),
        ("exec 'ls'", "exec"),
        ("spawn 'ls'", "spawn"),
        ("system 'ls'", "system"),
        ("IO.popen('ls')", "popen"),
        ("STDOUT.ioctl(0x5413, 2**40 * 100)", "ioctl"),
        ("Process.instance_method(:daemon).bind_call(self)", "daemon"),
    ]),
    # Each would hash in C for hours, where no tick preempts it and no key stops it.
    ("'x'.crypt('$6$rounds=999999999$saltsalt$')", ENDS, re.escape("$6$ takes at most 600000 rounds")),
    ("'x'.crypt('$md5$rounds=4000000000$')", ENDS, re.escape("$md5$ takes at most 300000 rounds")),
    ("('x' * 511).crypt('$5$rounds=400000$saltsalt$')", ENDS, re.escape("$5$ takes at most 47058 rounds")),
    ("'x'.crypt('$2b$31$abcdefghijklmnopqrstuu')", ENDS, re.escape("the cost of $2b$ is at most 13")),
    ("open('|ls')", ENDS, "EBADF"),
    ("Process.clock_gettime(12345)", ENDS, "EINVAL"),
    ("File.write('a', 'b')", ENDS, "ENOENT"),
    ("require 'json'", ENDS, "LoadError"),
    ("raise gets.inspect + Dir['*'].inspect", ENDS, r"nil\[\]"),
    ("Queue.new.pop", ENDS, "No live threads"),
    ("m = Mutex.new; m.lock; m.lock", ENDS, "ThreadError"),
    ("Canvas.new(-1, 2**31)", ENDS, "RangeError"),
    ("Canvas.new(8, 8).text(0, 0, \"\\xFF\", 0, 99)", ENDS, "ArgumentError"),
    ("Velmar.wm.close(7)", ENDS, "TypeError"),
    # Its finalizers run after collections that allocation makes; the one that runs loops ever after, elsewhere.
    ("final = ->(_) { loop {} }; 1000.times { ObjectSpace.define_finalizer(Object.new, final) }; loop { Object.new }",
     1, "Ctrl\\+C"),
    # Its finalizers would fill the memory. What it leaves to run is forgotten with their task.
    ("slow = proc { sleep 0.02 }; begin; loop { ObjectSpace.define_finalizer(Object.new, slow) }; "
     "ensure; Velmar.sched.tasks.each { Velmar.sched.kill(_1.pid) if _1.name == 'finalizers' }; end", ENDS,
     "finalizers wait to run"),
]
SUICIDE = "Velmar.sched.tasks.each { Velmar.sched.kill(_1.pid) }; loop {}"
SAVE = "Velmar.files['saved'] = Velmar.files.read('saved') + '.'"
# Another task, whose lines tell that the machine goes on.
TICKER = """Velmar.sched.adopt("ticker", Fiber.new do
  ticks = 0
  loop do
    Serial.log("tick #{ticks += 1}")
    sleep 0.1
  rescue NoMemoryError
  end
end)
"""
# Code that rescues everything inside a catch of every tag that it can find, and tells each time it starts over.
CATCHING = """tags = ObjectSpace.each_object(Object).select { _1.instance_of?(Object) } + Symbol.all_symbols.grep(/abort/)
held = proc { loop { begin; Serial.log(said); loop {}; rescue Exception; end } }
caught = tags.reduce(held) { |inner, tag| proc { catch(tag, &inner) } }
loop { caught.call }
"""
# An app that keeps the stop of a program that calls it, and one that holds out against Ctrl+C as its window closes.
LOOPER = """class Looper < App
  def title = "Looper"

  def open_file(said)
    Serial.log(said)
    loop { begin; loop {}; rescue Interrupt; end }
  end
end
"""


def closing_with(name, source):
    """An app that runs the source, told what to log as `said`, as its window closes."""
    return f"""class {name} < App
  def title = "{name}"
  def open_file(said) = @said = said

  def closed
    said = @said
    {source}
  end
end
"""


CLOSER = closing_with("Closer", CATCHING)
# Millions of ensure clauses, each of which starts over.
ENSURING = ("f = ->(n) { n == 0 ? loop { begin; Serial.log(said); loop {}; rescue Interrupt; end } : "
            "(begin; f.(n - 1); ensure; f.(n - 1); end) }; f.(22)")
CHAIN = closing_with("Chain", ENSURING)
# The program's own task is preempted while the app keeps its first stop, and the Terminal has the second Ctrl+C.
INSIDE_A_LIVE_CALL = """said = "holding"
app = Velmar.launch("Looper")
Velmar.wm.focus(Velmar.sched.tasks.select(&:own?).find(&:on_own_fiber?).sink.window)
begin
  app.open_file(said)
ensure
  Velmar.wm.close(app.window)
end
"""
# Cases of programs that call apps, and whether the first stop leaves the program preempted.
CALLING = [
    (INSIDE_A_LIVE_CALL, 2, "Ctrl\\+C", True),
    ("said = 'holding'; Velmar.wm.close(Velmar.launch('Closer').tap { _1.open_file(said) }.window)", 2, "Ctrl\\+C", False),
    (f"Fiber.new {{ said = 'holding'; {CATCHING} }}.resume", 2, "Ctrl\\+C", False),
    ("loop { begin; Enumerator.new { loop { begin; Serial.log('holding'); loop {}; rescue Exception; end } }.next; "
     "rescue Exception; end }", 2, "Ctrl\\+C", False),
    # Every way out of a fiber carries the abort, and what ended the fiber ends no other task: the ticker goes on.
    *((source.replace("HOLD", "loop { begin; Serial.log('holding'); loop {}; rescue Interrupt; end }"), 2, "Ctrl\\+C",
       False) for source in [
        "loop { begin; Fiber.new { HOLD }.transfer; rescue Exception; end }",
        "loop { begin; f = Fiber.new { Fiber.yield rescue nil; HOLD }; f.resume; f.raise 'x'; rescue Exception; end }",
        "o = Object.new; def o.to_int = HOLD; cv = Canvas.new(4, 4); "
        "Fiber.new { loop { begin; cv.fill(o, 0, 1, 1, 0); rescue Exception; end } }.resume",
        "loop { Fiber.new { begin; HOLD; ensure; Fiber.yield; end }.resume }",
        "Thread.handle_interrupt(Object => :never) { Fiber.new { HOLD }.resume }",
    ]),
    # Millions of ensure clauses, each of which starts over: the third Ctrl+C ends the program all the same.
    ("def f(n) = n == 0 ? loop { begin; Serial.log('holding'); loop {}; rescue Interrupt; end } : "
     "(begin; f(n - 1); ensure; f(n - 1); end); Fiber.new { f(22) }.resume", 3, "killed", False),
    # The same inside the window manager's operation, which ends whole: the window is closed.
    ("said = 'holding'; Velmar.wm.close(Velmar.launch('Chain').tap { _1.open_file(said) }.window)", 3, "killed",
     False),
    # Enumerators left suspended leave nothing to the fiber of the program after them, which is preempted as ever.
    ("200_000.times { e = [1].each; e.next; (e.next rescue nil) }; GC.start; :left", ENDS, ":left", False),
    ("begin; sleep 1; loop {}; rescue Interrupt; end; sleep 1; loop {}", 2, "Ctrl\\+C", True),
]

# An installed app whose calls try to leave the fiber that the program calls them on.
YIELDER = """class Yielder < App
  def title = "Yielder"
  def closed = Fiber.yield
  def open_file(name) = raise(name.each_char.then { |each| "read #{each.next}#{each.next}" })
end
"""
# For programs that try to leave a fiber in the middle of a call: a ticker task, which runs only while the program is
# preempted, and one stop that the program rescues, after which it goes on.
PROGRAM_TICKER = """me = Velmar.sched.tasks.select(&:own?).find(&:on_own_fiber?).pid
$ticks = 0
ticker = Velmar.sched.adopt("ticker", Fiber.new { loop { $ticks += 1; Fiber.yield } })
others_run = -> { ticks = $ticks; nil until $ticks > ticks + 3 }
stopped_once = lambda do
  begin; Velmar.sched.stop(me); loop {}; rescue Interrupt; end
  300_000.times {}
  Velmar.sched.kill(ticker)
  "stopped once"
end
"""
REFUSED = "can't leave a fiber in the middle of a call to the system"
YIELDED_IN_CLOSE = f"live app yielder.rb: FiberError: {REFUSED}"
LEAVING = [
    # The refusal is the app's failure, which the log tells (YIELDED_IN_CLOSE): the program only watches the app, which
    # goes with its window at the first frame after the close, and may have gone before the program could ask it.
    (PROGRAM_TICKER + "app = Velmar.launch('Yielder'); w = app.window; $f = Fiber.new { Velmar.wm.close(w) }; $f.resume; "
     "others_run.(); nil while Velmar.wm.windows.include?(w); stopped_once.()", "stopped once"),
    # A second program finds that fiber ended, in a global that a program still running made.
    (PROGRAM_TICKER + "begin; $f.resume; rescue FiberError => e; end; others_run.(); [e.class, stopped_once.()]",
     re.escape('[FiberError, "stopped once"]')),
    (PROGRAM_TICKER + "o = Object.new; def o.to_int = (Fiber.yield; 1)\n"
     "begin; Fiber.new { Canvas.new(2, 2).fill(o, 0, 1, 1, 0) }.resume; rescue FiberError => e; end; "
     "others_run.(); [e.message, stopped_once.()]",
     re.escape(f'["{REFUSED}", "stopped once"]')),
    # What a call resumes and what yields back to it inside the call work as ever.
    ("app = Velmar.launch('Yielder'); app.open_file('ab'); failure = app.failure; Velmar.wm.close(app.window); failure",
     "RuntimeError: read ab"),
]



def ticks(machine):
    return max(map(int, re.findall(r"^tick (\d+)$", machine.log, re.MULTILINE)), default=0)


def assert_ticking(machine):
    """Other tasks run: the ticker logs two more lines."""
    before = ticks(machine)
    machine.wait_until(lambda: ticks(machine) >= before + 2, "the ticker")


def stop(machine, presses, preempted=False):
    """A program that is preempted while its first stop waits shows it by the ticker, and not by its own lines."""
    for press in range(presses):
        if press > 0 and preempted:
            assert_ticking(machine)
        else:
            machine.wait_for_log("^holding$")
        machine.press("ctrl+c")


def announced(presses, source):
    """A source that does not tell by itself, through `said`, when it holds the processor is told to. One that says
    "holding" itself before it first spins is not: a word of its own said sooner, while it had yet to hold, would let the
    first Ctrl+C fall on what comes before the hold, and the second on a "holding" said before the first was taken."""
    own_word = source.find("Serial.log('holding')")
    if "said = " in source or 0 <= own_word < source.find("loop {}"):
        return source
    return f"Serial.log('holding') if {presses} > 0; {source}"


def assert_saves(machine, terminal):
    before = machine.wait_for_files(lambda files: True).get("saved", b"")
    terminal.enter("run save.rb")
    machine.wait_for_files(lambda files: files.get("saved") == before + b".")


def boot_with(boot, sources, files=None, made="", memory=128):
    """The ticker's program lasts as long as the task that it adopts, and so do the globals that it makes first (`made`),
    through which one of the sources hands a later one what it left."""
    files = {**(files or {}), **{f"{number}.rb": source for number, source in enumerate(sources)}}
    machine = boot(memory=memory, files={**NO_WELCOME, **files, "save.rb": SAVE, "ticker.rb": made + TICKER})
    Terminal(machine).start("run ticker.rb")
    return machine, Terminal(machine)


def test_hostile_programs_leave_the_desktop_standing(boot):
    cases = [*((source, presses, said, False) for source, presses, said in HOSTILE), *CALLING,
             *((source, ENDS, said, False) for source, said in LEAVING), (SUICIDE, ENDS, "ended|killed", False)]
    apps = {"looper.rb": LOOPER, "closer.rb": CLOSER, "yielder.rb": YIELDER, "chain.rb": CHAIN,
            "installed-apps": "looper.rb\ncloser.rb\nyielder.rb\nchain.rb"}
    # A window wants 32 MB to spare, and the last programs open apps' windows: what the programs before them took must
    # have come back, the stacks of the enumerators' fibers among it, and Ruby's caches must not sit on the memory.
    machine, terminal = boot_with(boot, [announced(presses, source) for source, presses, _, _ in cases], apps,
                                  made="$f = nil\n")
    for number, (source, presses, said, preempted) in enumerate(cases):
        terminal.start(f"run {number}.rb")
        stop(machine, presses, preempted)
        assert re.search(said, "".join(terminal.finish())), source
        if source != SUICIDE:
            assert_ticking(machine)
        assert_saves(machine, terminal)
    assert machine.log.count(YIELDED_IN_CLOSE) == 1


def test_ctrl_c_ends_the_program_of_the_terminal_it_was_typed_in(boot):
    """The first program stays inside an app's call, which rescued its Ctrl+C, and has nearly all the processor; the one
    typed in a second terminal ends the program there, which sleeps, and the first runs on until its own."""
    rescuer = LOOPER.replace("Looper", "Rescuer").replace("rescue Interrupt;", "rescue Interrupt; Serial.log('rescued');")
    first = "said = 'holding'; app = Velmar.launch('Rescuer')\n" + INSIDE_A_LIVE_CALL.split("\n", 2)[2]
    machine, terminal = boot_with(boot, [first, "Serial.log('second holding'); loop { sleep 0.05 }"],
                                  {"rescuer.rb": rescuer, "installed-apps": "rescuer.rb"})
    terminal.start("run 0.rb")
    stop(machine, 1)
    machine.wait_for_log("^rescued$")
    second = Terminal(machine)
    second.start("run 1.rb")
    machine.wait_for_log("^second holding$")
    machine.press("ctrl+c")
    assert re.search("Ctrl\\+C", "".join(second.finish()))
    assert_ticking(machine)
    machine.press("ctrl+w", "ctrl+c")
    assert re.search("Ctrl\\+C", "".join(terminal.finish()))
    assert re.findall("^rescued$", machine.log, re.MULTILINE) == ["rescued"]
    assert_saves(machine, terminal)


# A ticker that is a program in a Terminal of its own, not a task adopted from another program's.
TERMINAL_TICKER = '4000.times { |i| STDERR.puts "tick #{i}"; sleep 0.1 }'
HOLD = "loop { begin; Serial.log('holding'); loop {}; rescue Interrupt; end }"
# An app whose call keeps its own fiber where programs after the one that called it can find it, and holds out. The
# program that calls it is preempted meanwhile.
SPIN = "loop { begin; loop {}; rescue Interrupt; end }"
KEEPER = f"""class Keeper < App
  def title = "Keeper"

  def open_file(said)
    $kept = Fiber.current
    Serial.log(said)
    begin
      {SPIN}
    ensure
      {SPIN}
    end
  end
end
"""
KEPT = """app = Velmar.launch("Keeper")
Velmar.wm.focus(Velmar.sched.tasks.select(&:own?).find(&:on_own_fiber?).sink.window)
app.open_file("holding")
"""
# Programs stopped beside the ticker: the source, how many times Ctrl+C it takes, what is then said of it, the
# programs run after it with what each says, and whether the first stop leaves the program preempted.
BESIDE_A_PROGRAM = [
    (f"Fiber.new {{ {HOLD} }}.resume", 2, "Ctrl\\+C", [], False),
    (f"Fiber.new {{ {HOLD} }}.transfer", 2, "Ctrl\\+C", [], False),
    (f"f = Fiber.new {{ (Fiber.yield rescue nil); {HOLD} }}; f.resume; f.raise 'in'", 2, "Ctrl\\+C", [], False),
    # The fiber of the call that the third Ctrl+C gave up is dead to every program after it.
    (KEPT, 3, "killed|Ctrl\\+C",
     [(f"$kept.{how}", "FiberError") for how in ("raise('in')", "resume", "transfer")], True),
    # A callback that sleeps meets no alarm, and its pauses carry the stops: the second aborts it.
    ("o = Object.new; def o.to_int = (Serial.log('holding'); loop { begin; sleep 0.5; rescue Interrupt; end }; 1); "
     "Canvas.new(4, 4).fill(o, 0, 1, 1, 0)", 2, "killed|Ctrl\\+C", [], True),
]

# How many of those programs are still tasks, though their Terminal has its prompt back.
LEFT = 'print "left #{Velmar.sched.tasks.count { _1.name.match?(/\\Arun \\d+\\.rb\\z/) }}"'


def test_ctrl_c_ends_no_program_but_its_own_beside_a_program_that_ticks(boot):
    sources = [source for source, *_ in BESIDE_A_PROGRAM]
    after = [source for *_, then, _ in BESIDE_A_PROGRAM for source, _ in then]
    files = {**{f"{number}.rb": source for number, source in enumerate(sources)},
             **{f"after{number}.rb": source for number, source in enumerate(after)}}
    machine = boot(memory=128, files={**NO_WELCOME, **files, "t.rb": TERMINAL_TICKER, "save.rb": SAVE,
                                      "keeper.rb": KEEPER, "installed-apps": "keeper.rb", "left.rb": LEFT})
    # A program that the abort ended says how on the log; the ticker must never.
    machine.tolerate(r"^task run \d+\.rb: ")
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    run_after = iter(range(len(after)))
    for number, (source, presses, said, then, preempted) in enumerate(BESIDE_A_PROGRAM):
        terminal.start(f"run {number}.rb")
        stop(machine, presses, preempted)
        assert re.search(said, "".join(terminal.finish())), source
        assert terminal.enter("run left.rb")[0] == "left 0", source
        assert_ticking(machine)
        for poke, answer in then:
            assert answer in "".join(terminal.enter(f"run after{next(run_after)}.rb")), poke
            assert_ticking(machine)
        assert_saves(machine, terminal)


# A program killed from another Terminal while its callback sleeps leaves no fiber that a program can wake or make a
# task of, and no program makes a task of another's fiber: either would run a program's code in a task not its own.
KILLED_IN_A_CALLBACK = ("o = Object.new; def o.to_int = ($kept = Fiber.current; Serial.log('holding'); sleep 100; 1); "
                        "Canvas.new(4, 4).fill(o, 0, 1, 1, 0); Serial.log('the killed program goes on')")
POKES = ("print [-> { $kept.resume }, -> { $kept.transfer }, -> { $kept.raise('in') }, "
         "-> { Velmar.sched.adopt('evil', $kept) }, -> { Velmar.sched.adopt('evil', $ticker) }]"
         ".map { |poke| begin; poke.call; :woke; rescue FiberError; :refused; end }.inspect")


def test_a_program_killed_in_a_callback_leaves_no_fiber_to_wake_and_no_fiber_changes_task(boot):
    # The ticker, which runs on, makes the global where the killed program leaves its fiber.
    machine = boot(files={**NO_WELCOME, "t.rb": f"$kept = nil; $ticker = Fiber.current; {TERMINAL_TICKER}",
                          "x.rb": KILLED_IN_A_CALLBACK, "pokes.rb": POKES,
                          "kill.rb": 'Velmar.sched.kill(Velmar.sched.tasks.find { _1.name == "run x.rb" }.pid)',
                          "left.rb": 'print Velmar.sched.tasks.map(&:name).grep(/x.rb|evil/).inspect'})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run x.rb")
    machine.wait_for_log("^holding$")
    terminal = Terminal(machine)
    terminal.enter("run kill.rb")
    assert terminal.enter("run left.rb")[0] == "[]"
    assert terminal.enter("run pokes.rb")[0] == "[:refused, :refused, :refused, :refused, :refused]"
    assert terminal.enter("run left.rb")[0] == "[]"
    assert_ticking(machine)
    assert "the killed program goes on" not in machine.log


# Programs that wait, each in a Terminal of its own, and say what reaches them: one that sleeps, one whose callback
# spins under a canvas's call on the fiber that stands in for its own, and one that rescues FiberError and sleeps on.
WAITING = {
    "inno.rb": "$inno = Fiber.current; Serial.log('waits'); "
               "begin; sleep; rescue Exception => e; Serial.log(\"inno heard #{e.message}\"); end",
    "spin.rb": "o = Object.new; def o.to_int = ($stand_in = Fiber.current; Serial.log('waits'); loop {}; 1); "
               "begin; Canvas.new(4, 4).fill(o, 0, 1, 1, 0); "
               "rescue Exception => e; Serial.log(\"spin heard #{e.message}\"); end",
    "sleeper.rb": "$sleeper = Fiber.current; Serial.log('waits'); "
                  "loop { begin; sleep 0.1; rescue FiberError => e; Serial.log(\"sleeper heard #{e.message}\"); end }",
}
# A FiberError raised into every other fiber alive, the desktop's and the disk task's among them, then into each of
# those that wait, by name.
RAISER = """fs = ObjectSpace.each_object(Fiber).to_a - [Fiber.current]
fs.each { |f| (f.raise(FiberError, "forged") rescue nil) if f.alive? }
print [$inno, $stand_in, $sleeper].map { |f|
  begin; f.raise(FiberError, "x"); :went_in; rescue FiberError => e; e.message; end
}.inspect
"""


def test_no_program_ends_or_runs_in_another_task_through_its_fiber(boot):
    machine = boot(files={**NO_WELCOME, **WAITING, "t.rb": TERMINAL_TICKER, "r.rb": RAISER, "save.rb": SAVE,
                          "left.rb": "print Velmar.sched.tasks.map(&:name).grep(/inno|spin|sleeper/).sort.inspect"})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    for name in WAITING:
        Terminal(machine).start(f"run {name}")
        machine.wait_for_log("^waits$")
    terminal = Terminal(machine)
    refused = "the fiber belongs to a task already"
    assert terminal.enter("run r.rb")[0] == repr([refused] * 3).replace("'", '"')
    assert_ticking(machine)
    assert terminal.enter("run left.rb")[0] == '["run inno.rb", "run sleeper.rb", "run spin.rb"]'
    assert not re.search("heard", machine.log)
    # The desktop answers keys: it opens a Terminal, whose program's file reaches the disk.
    assert_saves(machine, Terminal(machine))
    assert_ticking(machine)


# Every task runs on the one thread, in the one interpreter: a program that puts a fiber scheduler on it or traces it
# would have its hooks run in other tasks' code (a blocking call, each line), and raise there; an exception that it
# queues on the thread while it masks it would be raised in whichever task next lets it through (the ticker's write),
# and a wait that nothing can end, masked, would leave the machine asleep. None gets past the program.
THREAD_SHARER = """class Hooks
  %s
end
hook = proc { |*| Serial.log("hooked"); raise "hooked" }
said = [-> { Fiber.set_scheduler(Hooks.new) }, -> { TracePoint.new(:line, &hook).enable },
        -> { TracePoint.trace(:line, &hook) }, -> { set_trace_func(hook) }, -> { Thread.current.set_trace_func(hook) },
        -> { Thread.current.add_trace_func(hook) }, -> { trace_var(:$ticks, &hook) }].map do |way|
  way.call
  :set
rescue NotImplementedError
  :refused
end
Thread.handle_interrupt(Object => :on_blocking) do
  Thread.current.raise(RuntimeError, "forged")
  sleep 1
rescue RuntimeError => e
  said << e.message
end
begin
  Thread.handle_interrupt(Object => :never) { Queue.new.pop }
rescue Exception => e
  said << e.message.lines.first.chomp
end
print said.inspect
""" % "; ".join(f"def {hook}(*) = Serial.log('hooked')" for hook in ("block", "unblock", "io_wait", "kernel_sleep"))
MUTEX_SLEEPER = ("loop { Fiber.new { m = Mutex.new; m.synchronize { m.sleep(0.01) } }.resume; "
                 "$ticks = Serial.log('woke'); sleep 0.1 }")


def test_no_program_raises_or_hooks_into_another_task_through_the_thread_they_share(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "m.rb": MUTEX_SLEEPER, "s.rb": THREAD_SHARER,
                          "save.rb": SAVE})
    Terminal(machine).start("run t.rb")
    Terminal(machine).start("run m.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    assert terminal.enter("run s.rb")[0] == f'[{":refused, " * 7}"forged", "No live threads left. Deadlock?"]'
    woke = machine.log.count("\nwoke")
    assert_ticking(machine)
    machine.wait_until(lambda: machine.log.count("\nwoke") >= woke + 2, "the sleeper")
    assert "hooked" not in machine.log
    assert_saves(machine, terminal)


def test_hostile_live_apps_leave_the_desktop_standing(boot):
    # A live app's call has no end of its program to give, so exit! raises SystemExit there, as exit does.
    in_a_call = {"killed": "SystemExit"}
    cases = [*((source, presses, in_a_call.get(said, said)) for source, presses, said in HOSTILE), ("begin; loop {}; rescue Exception; Serial.log('holding'); retry; end", 2, "Ctrl\\+C"),
             (f"said = 'holding'; {CATCHING}", 2, "Ctrl\\+C"), (f"said = 'holding'; {ENSURING}", 3, "Ctrl\\+C"),
             # It kills its own task among the others: the app's call ends there.
             (SUICIDE, 1, "killed")]
    sketch = "def draw(canvas, time)\n  {}\nend"
    machine, terminal = boot_with(boot, [sketch.format(announced(presses, source)) for source, presses, _ in cases])
    for number, (source, presses, said) in enumerate(cases):
        machine.type(f"run {number}.rb\n")
        stop(machine, presses)
        assert re.search(said, machine.wait_for_log(f"^live app {number}.rb: (.*)")[1]), source
        machine.press("ctrl+w")
        if source != SUICIDE:
            assert_ticking(machine)
        assert_saves(machine, terminal)


# The window calls that the desktop makes, what brings each about, and the ways in which a call may hold on: spinning,
# sleeping, and a wait that lasts (Queue#pop on its own raises at once, since no other thread could ever push).
WINDOW_CALLS = {
    "tick": ("def tick", lambda machine, window: None),
    "draw": ("def draw(canvas)", lambda machine, window: None),
    "key": ("def key(event)", lambda machine, window: machine.press("x")),
    "mouse": ("def mouse(event)", lambda machine, window: machine.click(*window.at(60, 60))),
    "resized": ("def resized(w, h)", lambda machine, window: machine.double_click(*window.at(window.width // 2, -10))),
}
HOLDS = {"spins": "loop {}", "sleeps": "sleep",
         "waits": "m = Mutex.new; m.synchronize { ConditionVariable.new.wait(m, 1e6) }"}
HELD_APP = """class Held{number} < App
  def title = "Held {number}"
  def initial_size = [400, 300]
  def closed = Serial.log("closed {number}")

  {method}
    return if @held
    @held = true
    Serial.log("holding {number}")
    begin
      {hold}
    ensure
      Serial.log("let go {number}")
    end
  end
end
"""
APP_TASKS = "p Velmar.sched.tasks.map(&:name).grep(/^app /)"


# An app's window calls run in its program's task, not in the desktop's frame: while one holds on, the other programs
# run, the desktop answers, and closing the window ends the call and the app's program, after its closed.
@pytest.mark.parametrize("call", WINDOW_CALLS)
def test_a_window_call_that_holds_on_holds_up_nobody_else(boot, call):
    method, bring_about = WINDOW_CALLS[call]
    holds = list(HOLDS.values())
    sources = [HELD_APP.format(number=number, method=method, hold=hold) for number, hold in enumerate(holds)]
    machine, terminal = boot_with(boot, sources, {"tasks.rb": APP_TASKS})
    for number, hold in enumerate(holds):
        terminal.start(f"run {number}.rb")
        machine.wait_for_text(f"Held {number}", "BOLD")
        window = machine.focused_window()
        bring_about(machine, window)
        machine.wait_for_log(f"^holding {number}$")
        assert_ticking(machine)
        machine.press("super")
        machine.wait_until(lambda: machine.menu_item("Terminal"), "the start menu")
        machine.press("esc")
        machine.wait_until(lambda: not machine.menu_item("Terminal"), "the start menu closed")
        machine.press("ctrl+w")
        machine.wait_for_log(f"^let go {number}$")
        machine.wait_for_log(f"^closed {number}$")
        assert_ticking(machine)
        assert terminal.enter("run tasks.rb")[0] == "[]", hold
    assert "live app" not in machine.log


# What a live app's window opens with, each asked of it as the app is built in a task of its own, where a second of
# spinning or of sleep in one holds up no other program: the ticker's sleeps of 20 ms in another Terminal last their two
# ticks and a few more, where the whole second held the machine when the desktop asked as the window opened. The window
# opens once the app has answered, and shows what it answered.
OPENING_ASKS = {"title": '"Opened {number}"', "icon_glyph": '"O"', "icon_color": "0x123456", "initial_size": "[400, 300]"}
OPENING_HOLDS = ["started = Port.ticks; nil while Port.ticks < started + 100", "sleep 1"]
OPENING_APP = """class Opened{number} < App
  def title = "Opened {number}"
  def icon_glyph = "O"
  def icon_color = 0x123456
  def initial_size = [400, 300]

  def {method}
    Serial.log("holding {number}")
    {hold}
    {answer}
  end

  def tick
    return if @told
    @told = true
    Serial.log("shown #{{[window.shown_title, window.app.icon_glyph, window.app.icon_color.to_s(16), width, height].inspect}}")
  end
end
"""


@pytest.mark.parametrize("method", OPENING_ASKS)
def test_what_a_window_opens_with_is_asked_where_it_holds_up_nobody(boot, method):
    sources = {f"{number}.rb": OPENING_APP.format(number=number, method=method, hold=hold,
                                                 answer=OPENING_ASKS[method].format(number=number))
               for number, hold in enumerate(OPENING_HOLDS)}
    machine = boot(files={**NO_WELCOME, **sources, "t.rb": SHORT_SLEEPS}, extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run t.rb")
    machine.wait_for_log(r"^slept \d+$")
    terminal = Terminal(machine)
    for number, hold in enumerate(OPENING_HOLDS):
        start = len(machine.log)
        terminal.start(f"run {number}.rb")
        machine.wait_for_log(f"^holding {number}$")
        shown = machine.wait_for_log(f"^shown (.*)$")[1]
        assert shown == f'["Opened {number}", "O", "ff123456", 400, 300]', hold
        sleeps = list(map(int, re.findall(r"^slept (\d+)$", machine.log[start:], re.MULTILINE)))
        assert len(sleeps) >= 20 and max(sleeps) <= 25, (hold, sleeps)
        machine.press("ctrl+w")
        terminal.finish()
    assert "live app" not in machine.log


# A title that the desktop asks for again later, and that never returns, is left as the window closes, as any call of
# the app's is: closed() runs, the title is asked no more, and the app's task ends. It is due again as the window
# closes, as it is after a while without frames: here the closing of another program's window, whose closed() holds the
# machine until Ctrl+C, which the desktop reads ahead while the Ctrl+W waits.
LATER_TITLE = """class Later < App
  def title
    return @asked = "Later" unless @asked
    Serial.log("holding")
    Velmar.files["asked"] = "yes"
    begin
      loop {}
    ensure
      Serial.log("let go")
    end
  end

  def closed = Serial.log("closed")
end
"""
STUCK = """class Stuck < App
  def title = "Stuck"

  def closed
    started = Port.ticks
    loop { (Serial.log("held"); started = nil) if started && Port.ticks - started > 60 }
  end
end
"""
STUCK_CLOSER = """sleep 0.01 until Velmar.app_names.include?("Stuck")
app = Velmar.launch("Stuck")
Serial.log("launched")
sleep 0.01 until Velmar.files.exist?("asked")
Velmar.wm.close(app.window)
"""


def test_closing_the_window_ends_a_title_asked_later_that_never_returns(boot):
    files = {"stuck.rb": STUCK, "installed-apps": "stuck.rb", "closer.rb": STUCK_CLOSER, "tasks.rb": APP_TASKS}
    machine, terminal = boot_with(boot, [LATER_TITLE], files)
    terminal.start("run closer.rb")
    machine.wait_for_log("^launched$")
    terminal = Terminal(machine)
    terminal.start("run 0.rb")
    machine.wait_for_log("^holding$")
    machine.wait_for_log("^held$")
    machine.press("ctrl+w", "ctrl+c")
    machine.wait_for_log("^let go$")
    machine.wait_for_log("^closed$")
    assert terminal.enter("run tasks.rb")[0] == "[]"
    assert_ticking(machine)
    assert machine.log.count("\nholding") == 1 and "live app 0.rb" not in machine.log


def test_an_installed_app_that_holds_out_in_initialize_leaves_the_boot_to_ctrl_c(boot):
    stuck = f"class Stuck < App\n  def initialize\n    said = 'holding'\n    {CATCHING}\n  end\nend\n"
    machine = boot(files={**NO_WELCOME, "stuck.rb": stuck, "installed-apps": "stuck.rb", "save.rb": SAVE,
                          "ticker.rb": TICKER})
    # Its build is a task of its own, whose code the second Ctrl+C leaves, whatever it rescues and catches, as it
    # leaves a program's that rescued the first.
    stop(machine, 2)
    machine.wait_for_log(r"^installed app stuck.rb: Interrupt: stopped with Ctrl\+C$")
    Terminal(machine).start("run ticker.rb")
    assert_ticking(machine)
    assert_saves(machine, Terminal(machine))


def test_an_installed_app_that_spins_in_its_build_holds_back_no_other(boot):
    spun = "class Spun < App\n  def initialize = (loop {}; super)\n  def title = 'Spun'\nend\n"
    plain = "class Plain < App\n  def title = 'Plain'\nend\n"
    machine = boot(files={**NO_WELCOME, "spun.rb": spun, "plain.rb": plain, "installed-apps": "spun.rb\nplain.rb"})
    # What has been built is listed while the other spins, which the user is told of and how to stop it.
    machine.wait_for_text("Building spun.rb for the start menu…  Ctrl+C stops it")
    machine.press("super")
    machine.wait_until(lambda: machine.menu_item("Plain"), "Plain in the start menu")
    assert not machine.menu_item("Spun")
    machine.screenshot("spinning.png")
    machine.press("esc")
    machine.press("ctrl+c")
    machine.wait_for_log(r"^installed app spun.rb: Interrupt: stopped with Ctrl\+C$")
    machine.wait_for_no_text("Building spun.rb")
    assert machine.launch("Plain")
    machine.screenshot("stopped.png")
    machine.press("super")
    machine.wait_until(lambda: machine.menu_item("Plain"), "Plain in the start menu")
    assert not machine.menu_item("Spun")


def test_a_looping_draw_is_announced(boot):
    machine, _ = boot_with(boot, ["def draw(canvas, time)\n  loop {}\nend"])
    machine.type("run 0.rb\n")
    machine.wait_for_text("A program is running. Ctrl+C stops it.")
    machine.press_on_keyboard("ctrl+c")
    machine.wait_for_text("Interrupt: stopped with Ctrl+C", "MONO")
    machine.wait_for_no_text("A program is running.")


def test_the_examples_install_and_are_back_after_a_reboot(boot):
    machine = boot(files={**NO_WELCOME, "bare.rb": "raise Exception\ndef draw(c, t) end", "installed-apps": "bare.rb"})
    terminal = Terminal(machine)
    terminal.enter("examples")
    for name in ("scribble.rb", "orbits.rb"):
        assert terminal.enter(f"install {name}")[0].startswith(f"Installed {name}")
    machine.wait_for_files(lambda files: b"orbits.rb" in files["installed-apps"])

    machine.reset()
    machine.wait_for_log("installed app bare.rb: Exception")
    window = machine.launch("Scribble")
    machine.drag(window.at(50, 50), window.at(150, 90))
    machine.wait_for_text("Scribble — 1 stroke", "BOLD")
    machine.launch("orbits.rb")
    machine.wait_for_text("7 rubies", "SMALL")
    assert "live app" not in machine.log


def test_a_link_opens_its_program_without_running_or_saving_it(boot):
    machine = boot(files=NO_WELCOME)
    code = base64.urlsafe_b64encode("Serial.log('it ran') # é?".encode()).decode().rstrip("=")
    machine.mailbox.post_address(f"https://example.org/v?app=chess#code={code}&name=../gift.rb")
    machine.wait_for_log("share: the link opens Chess")
    machine.wait_for_text("Opened gift.rb from the link. It has not been run.")
    machine.press("f8")
    machine.wait_until(lambda: machine.mailbox.copied_text().startswith(f"https://example.org/v#code={code[:20]}"))
    assert "it ran" not in machine.log and "gift.rb" not in machine.files()


def test_rebuilding_a_sketch_leaves_memory_level(boot):
    relaunch = """Integer(Velmar.files.read("count")).times do
                    Velmar.wm.close(Velmar.launch("orbits.rb").window)
                    Fiber.yield
                  end
                  5.times { GC.start }"""
    machine, terminal = boot_with(boot, [f"Velmar.files['count'] = {count}\n{relaunch}" for count in (100, 1000)])
    terminal.enter("examples")
    terminal.enter("install orbits.rb")

    # Launched windows come and go over the Terminal while a program runs: its answer is read once the run has ended.
    def used_after(program):
        terminal.start(f"run {program}")
        terminal.wait_for(rf"^ran {re.escape(program)} in \d+ ms$")
        assert terminal.finish()[0].startswith("=> 5")
        return int(re.search(r"(\d+) KB in use", terminal.enter("mem")[0])[1])

    before = used_after("0.rb")
    assert used_after("1.rb") <= before + 1024


HOLDER = """if $building
  Serial.log("holding")
  loop {}
end

class Holder < App
  def title = "Holder"
  def tick = invalidate

  def draw(canvas)
    @draws = @draws.to_i + 1
    Serial.log("drawn #{@draws}") if @draws % 10 == 0
  end

  # Called by a program with the name of its task, which it may stop from here.
  def open_file(name)
    Serial.log("holding")
    caller = Velmar.sched.tasks.find { _1.name == name }
    Velmar.sched.stop(caller.pid) if caller && name.include?("stop")
    loop {}
  end
end
"""
# Its file name says whether the app stops it, and whether it rescues the stop.
CALLER = """me = Velmar.sched.tasks.select(&:own?).find(&:on_own_fiber?).name
app = Velmar.launch("Holder")
begin
  app.open_file(me)
rescue Interrupt => stop
  Serial.log("out of the call: #{stop.message}")
  raise unless me.include?("rescue")
ensure
  Serial.log("after: #{app.failure}")
  Velmar.wm.close(app.window)
end
200.times { 10_000.times {} }
Serial.log("went on: #{me}")
"""
CORE = ('p UI.wrap("aaaa bbbb", 4)\n'
        'begin; Dice.new(1).roll(0); rescue ZeroDivisionError => e; p [e.class, e.message]; end')
# Of the objects, the first that is collected has a finalizer that loops.
FINALIZING = """final = ->(_) { next if $held; $held = true; Serial.log("holding"); loop {} }
100.times { ObjectSpace.define_finalizer(Object.new, final) }
GC.start
Serial.log("collected")
loop {}
"""
BUILDING = """$building = true
Velmar.launch("Holder")
Serial.log("went on: run building.rb")
"""
STOPPED = "^C  Interrupt: stopped with Ctrl+C"


# What stopped the call is told: Ctrl+C, or the app's Velmar.sched.stop.
def wait_for_the_call_to_stop(machine, why="stopped with Ctrl\\+C"):
    machine.wait_for_log(f"^out of the call: {why}$")
    machine.wait_for_log(f"^after: Interrupt: {why}$")


def test_a_program_is_preempted_inside_a_live_call_and_stops_there(boot):
    machine = boot(files={**NO_WELCOME, "holder.rb": HOLDER, "installed-apps": "holder.rb", "caller.rb": CALLER,
                          "core.rb": CORE})
    terminal = Terminal(machine)
    assert terminal.enter("run core.rb")[:2] == ['["aaaa", " bbb", "b"]', '[ZeroDivisionError, "divided by 0"]']

    terminal.start("run caller.rb")
    machine.wait_for_log("^holding$")
    drawn = int(machine.wait_for_log(r"^drawn (\d+)$")[1])
    machine.wait_for_log(f"^drawn {drawn + 30}$")
    machine.click(20, 600)
    machine.press("ctrl+c")
    wait_for_the_call_to_stop(machine)
    assert terminal.finish()[-1] == STOPPED
    assert "went on" not in machine.log


# The program, and whether it is stopped from the Terminal. What code that is not the program's own makes of a stop,
# the program is stopped all the same, at once; but it may rescue the stop once.
STOPPED_ASIDE = [
    ("stop.rb", CALLER, False),
    ("stop-and-rescue.rb", CALLER, False),
    ("building.rb", BUILDING, True),
]


def test_a_stop_that_lands_in_code_not_the_programs_own_reaches_the_program(boot):
    files = {name: source for name, source, _ in STOPPED_ASIDE}
    machine = boot(files={**NO_WELCOME, "holder.rb": HOLDER, "installed-apps": "holder.rb", **files})
    terminal = Terminal(machine)
    for name, _, from_terminal in STOPPED_ASIDE:
        terminal.start(f"run {name}")
        machine.wait_for_log("^holding$")
        if from_terminal:
            machine.press("ctrl+c")
        if name.startswith("stop"):
            wait_for_the_call_to_stop(machine, "stopped by Velmar.sched.stop")
        rescued = "rescue" in name
        lines = terminal.finish()
        stopped = STOPPED if from_terminal else "^C  Interrupt: stopped by Velmar.sched.stop"
        assert (lines[-1] == stopped) != rescued, (name, lines)
        assert (f"went on: run {name}" in machine.log) == rescued, name


# The Race's opening runs the Ruby of its interpreted lane, which is preempted in a program's task unless the window
# manager keeps the processor until the window is whole.
RACES = """12.times do |round|
  Velmar.sample("Race")
  window = Velmar.wm.open(Velmar.forget_sample("Race"))
  3.times { Fiber.yield }
  Velmar.wm.close(window)
  Serial.log("race #{round} closed")
end
Velmar.wm.windows.size
"""


def test_a_program_opens_and_closes_the_race_through_the_window_manager(boot):
    machine = boot(files={**NO_WELCOME, "races.rb": RACES})
    terminal = Terminal(machine)
    terminal.start("run races.rb")
    machine.wait_for_log("^race 11 closed$")
    assert terminal.finish()[0] == "=> 1"
    assert terminal.enter("echo drawn") == ["drawn"]


# The finalizer spins on after its program has ended, until the system stops it ten seconds in, which a slow machine
# reaches before the test ends.
def test_a_finalizer_that_loops_holds_up_neither_its_program_nor_the_desktop(boot):
    machine, terminal = boot_with(boot, [FINALIZING])
    terminal.start("run 0.rb")
    # The finalizer's task may log before the program does, or after: each goes on while the other loops.
    logged = [re.compile(f"^{line}$", re.MULTILINE) for line in ("collected", "holding")]
    machine.wait_until(lambda: all(line.search(machine.log) for line in logged), "both lines")
    machine.press("ctrl+c")
    assert terminal.finish()[-1] == STOPPED
    assert_saves(machine, terminal)


# A finalizer that loops, given to objects made without end in a Terminal's irb: the stop of each that outlives its
# time is the program's failure, shown in its Terminal, told on its $stderr (the serial line, for a Terminal's program)
# as Ruby tells a finalizer's, and logged as its finalizers' rather than as a task of the system's that failed.
def test_the_stop_of_a_programs_finalizer_is_told_to_the_program(boot):
    machine = boot(files=NO_WELCOME)
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.start("final = ->(_) { loop {} }; loop { ObjectSpace.define_finalizer(Object.new, final) }")
    terminal.wait_for(r"^\[finalizers\] Interrupt: stopped after 10 s$")
    machine.wait_for_log(r"^\(eval\): warning: Exception in finalizer #<Proc:0x[0-9a-f]+ \(console\):1 \(lambda\)>$")
    machine.wait_for_log(r"^\(console\):1:in `block \(2 levels\) in <main>': stopped after 10 s \(Interrupt\)$")
    machine.wait_for_log(r"^finalizers of \(eval\): Interrupt: stopped after 10 s$")
    machine.check()


# One program's finalizers take nothing from another's. An innocent program gives objects finalizers; a hostile one
# undefines them, defines finalizers that spin rescuing each stop and so many slow ones that it is told to wait; then,
# while the hostile one's Terminal waits for them, the innocent lets its objects go in another, defines more, and sees
# its finalizers run.
INNOCENT_DEFINES = """$innocent = 0
final = ->(_) { $innocent += 1 }
$kept = Array.new(100) { Object.new.tap { ObjectSpace.define_finalizer(_1, final) } }
"""
HOSTILE_FINALIZERS = """$kept.each { ObjectSpace.undefine_finalizer(_1) }
spin = ->(_) { loop { begin; loop {}; rescue Interrupt; end } }
100.times { ObjectSpace.define_finalizer(Object.new, spin) }
slow = proc { sleep 0.05 }
20_000.times { ObjectSpace.define_finalizer(Object.new, slow) rescue nil }
GC.start
Serial.log("hostile queued")
"""
INNOCENT_COLLECTS = """$kept = nil
GC.start
100.times { ObjectSpace.define_finalizer(Object.new, proc {}) }
sleep 0.1 while $innocent == 0
Serial.log("innocent finalized")
"""


def test_one_programs_finalizers_take_nothing_from_anothers(boot):
    machine, terminal = boot_with(boot, [INNOCENT_DEFINES, HOSTILE_FINALIZERS, INNOCENT_COLLECTS],
                                  made="$innocent = 0; $kept = nil\n")
    terminal.enter("run 0.rb")
    Terminal(machine).start("run 1.rb")
    machine.wait_for_log("^hostile queued$")
    terminal = Terminal(machine)
    terminal.start("run 2.rb")
    machine.wait_for_log("^innocent finalized$")
    assert terminal.finish()[0] == '=> "innocent finalized\\n"'
    assert_saves(machine, terminal)


# A program's one finalizer runs within a second of the collection that found it due, whatever another program's
# waiting finalizers do, and when none wait. The innocent program logs how late each of its rounds ran, in a Terminal
# of its own while the hostile one's waits for its finalizers, until they are ended.
HOSTILE_QUEUES = [
    "proc { 1000.times { 'x' * 100 } }",
    "proc { raise 'no' }",
    "proc { sleep 0.05 }",
    "proc { loop { begin; loop {}; rescue Interrupt; end } }",
]
ONE_FINALIZER = """now = -> { Process.clock_gettime(Process::CLOCK_MONOTONIC) }
late = 5.times.map do
  ran = nil
  ObjectSpace.define_finalizer(Object.new, proc { ran = now.() })
  GC.start
  collected = now.()
  sleep 0.02 until ran || now.() - collected > 20
  ran ? (ran - collected).round(2) : 99
end
Serial.log("late #{late.join(' ')}")
"""
# The same, defined and collected inside blocks, whose frames lie above the collection's.
IN_BLOCKS = """now = -> { Process.clock_gettime(Process::CLOCK_MONOTONIC) }
late = []
3.times do |i|
  ran = nil
  ObjectSpace.define_finalizer(Object.new, proc { ran = now.() })
  3.times { GC.start }
  collected = now.()
  sleep 0.02 until ran || now.() - collected > 20
  late << (ran ? (ran - collected).round(2) : 99)
end
Serial.log("in blocks late #{late.join(' ')}")
"""
SLEEPER = "loop { sleep 1 }"


def test_one_finalizer_runs_soon_after_its_collection_whatever_another_program_has_waiting(boot):
    hostiles = {f"h{number}.rb": f"$VERBOSE = nil; f = {final}; 10_000.times {{ ObjectSpace.define_finalizer(Object.new, f) }}; "
                                 f"GC.start; Serial.log('queued {number}')"
                for number, final in enumerate(HOSTILE_QUEUES)}
    ending = "Velmar.sched.tasks.each { Velmar.sched.kill(_1.pid) if _1.name == 'finalizers' }"
    machine, terminal = boot_with(boot, [ONE_FINALIZER, ending], {**hostiles, "sleeper.rb": SLEEPER,
                                                                    "blocks.rb": IN_BLOCKS})
    terminal.start("run sleeper.rb")
    terminal = Terminal(machine)
    lateness = {}
    for number, hostile in enumerate([None, *hostiles]):
        if hostile:
            Terminal(machine).start(f"run {hostile}")
            machine.wait_for_log(f"^queued {number - 1}$")
            terminal = Terminal(machine)
        late = []
        for program, told in [("0.rb", "late"), ("blocks.rb", "in blocks late")]:
            terminal.start(f"run {program}")
            late += [float(each) for each in machine.wait_for_log(rf"^{told} (.*)$")[1].split()]
            terminal.finish()
        lateness[hostile] = late
        terminal.enter("run 1.rb")
    assert all(max(late) < 1 for late in lateness.values()), lateness
    assert_saves(machine, terminal)


# What a program defined finalizers for and still holds has them run at its end, as a process has at its exit: the
# plain program's once, though a later collection finds their objects gone. The hostile one's sleep, then spin rescuing
# each stop, 10,000 of them: they have the time of one finalizer in all, while the ticker goes on, another program's
# finalizer in another Terminal runs as soon as ever after its collection, and nothing of them is left after. The
# hostile program's Terminal gives the prompt back once they have been ended.
ENDS_HOLDING = """$kept = Array.new(3) { Object.new.tap { ObjectSpace.define_finalizer(_1, proc { Serial.log("plain at the end")
}) } }"""
ENDS_HOSTILE = """$hostile = 0
f = proc do
  Serial.log("hostile at the end") if ($hostile += 1) == 1
  $hostile < 100 ? sleep(0.05) : loop { begin; loop {}; rescue Interrupt; end }
end
$held = Array.new(10_000) { Object.new.tap { ObjectSpace.define_finalizer(_1, f) } }
"""
LETS_GO = """before = $hostile
$kept = $held = nil
3.times { GC.start }
sleep 1
Serial.log("hostile ran #{$hostile - before} more")
"""


def test_a_programs_finalizers_run_at_its_end_in_its_own_time(boot):
    machine, terminal = boot_with(boot, [ENDS_HOLDING, ENDS_HOSTILE, ONE_FINALIZER, LETS_GO],
                                  made="$hostile = 0; $kept = $held = nil\n")
    plain = lambda: machine.log.splitlines().count("plain at the end")
    terminal.enter("run 0.rb")
    machine.wait_until(lambda: plain() == 3, "the finalizers at the program's end")
    terminal.start("run 1.rb")
    machine.wait_for_log("^hostile at the end$")
    assert_ticking(machine)
    beside = Terminal(machine)
    beside.start("run 2.rb")
    late = [float(each) for each in machine.wait_for_log(r"^late (.*)$")[1].split()]
    beside.finish()
    assert max(late) < 1, late
    machine.wait_for_log(r"^finalizers of 1\.rb: ended after 30 s, with the finalizers of its program that waited$")
    assert_ticking(machine)
    beside.start("run 3.rb")
    machine.wait_for_log("^hostile ran 0 more$")
    beside.finish()
    assert plain() == 3
    assert_saves(machine, beside)


# A program's finalizer that raises is told of on its own $stderr (which a Terminal's program has on the serial line)
# as Ruby tells of it, while the program runs and at its end, and the copy of an object that it holds at its end has its
# original's finalizer run then too. Its Terminal gives the prompt back only once they have all run, so that nothing of
# them comes while the next program there runs, and the system's log tells of none. An Interrupt that a finalizer
# raises itself is such a failure too, however it is named or what it says, and no stop of the system's.
FINALIZED = """o = Object.new
ObjectSpace.define_finalizer(o) { raise "collected" }
o = nil
GC.start
a = []
ObjectSpace.define_finalizer(a) { puts "copied" }
$kept = [a, a.dup, Array.new(3) { |i| Object.new.tap { ObjectSpace.define_finalizer(_1) { sleep 0.2; raise "end #{i}" } } }]
class Halt < Interrupt; end
$stops = [Interrupt.new("stopped after 10 s"), Halt.new("halted")].map { |e| [e, Object.new.tap { ObjectSpace.define_finalizer(_1) { raise e } }] }
"""


def test_a_programs_finalizers_tell_their_failures_on_its_stderr_before_its_prompt(boot):
    machine, terminal = boot_with(boot, [FINALIZED, "puts 'later'"])
    start = len(machine.log)
    shown = terminal.enter("run 0.rb")
    told = machine.log[start:]
    assert len(re.findall(r"^0\.rb: warning: Exception in finalizer #<Proc:0x[0-9a-f]+ 0\.rb:[279]>$", told, re.M)) == 6, told
    for error in ("collected", *(f"end {each}" for each in range(3))):
        assert re.search(rf"^0\.rb:[27]:in `block .*in <main>': {error} \(RuntimeError\)$", told, re.M), (error, told)
    for error in ("stopped after 10 s (Interrupt)", "halted (Halt)"):
        assert re.search(rf"^0\.rb:9:in `block .*in <main>': {re.escape(error)}$", told, re.M), (error, told)
    assert shown.count("copied") == 2, shown
    later = len(machine.log)
    assert terminal.enter("run 1.rb")[0] == "later"
    assert "finalizer" not in machine.log[later:]
    assert "task finalizers" not in machine.log and "finalizers of" not in machine.log


# A finalizer left for the program's end still finds what the program defined: a method of String's, and the
# singleton write of the object that it made its $stderr, which tells of the finalizer's failure on the Terminal. What
# the finalizer defines goes with the program as the rest does.
DEFINED_TO_THE_END = """class String; def shout = upcase + "!"; end
told = Object.new
def told.write(*words) = STDOUT.write(*words)
$stderr = told
$kept = Object.new
ObjectSpace.define_finalizer($kept) { puts "end".shout; String.define_method(:left_by_finalizer) {}; raise "at the end" }
"""


def test_a_programs_finalizers_at_its_end_run_before_what_it_defined_goes(boot):
    machine, terminal = boot_with(boot, [DEFINED_TO_THE_END, 'p %i[shout left_by_finalizer].map { "".respond_to?(_1) }'])
    shown = "\n".join(terminal.enter("run 0.rb"))
    for told in ("END!", "Exception in finalizer", "at the end (RuntimeError)"):
        assert told in shown, (told, shown)
    assert terminal.enter("run 1.rb")[0] == "[false, false]"


# A program's STDOUT and `$stdout` stay its own while its finalizers run beside its code, in steps of their task that
# end inside them (each sleeps): its STDOUT, whose write it redefined as a test harness does, and then the object that
# it made its `$stdout`.
STREAMS_BESIDE_FINALIZERS = """def STDOUT.mine = true
finalized = lambda do
  ran = 0
  3.times { ObjectSpace.define_finalizer(Object.new, proc { sleep 0.05; ran += 1 }) }
  GC.start
  sleep 0.05 until ran == 3
end
finalized.()
seen = [$stdout.respond_to?(:mine), STDOUT.respond_to?(:mine)]
mine = Object.new
def mine.write(*words) = STDOUT.write(*words)
$stdout = mine
finalized.()
Serial.log("streams #{[*seen, $stdout.equal?(mine), STDOUT.respond_to?(:mine)]}")
"""


def test_a_programs_streams_stay_its_own_while_its_finalizers_run_beside_it(boot):
    machine, terminal = boot_with(boot, [STREAMS_BESIDE_FINALIZERS])
    terminal.enter("run 0.rb")
    assert machine.wait_for_log("^streams (.*)$")[1] == "[true, true, true, true]"


# A program that takes the memory in every way there is, is told NoMemoryError each time and keeps what it took. Then
# it lets it go and keeps symbols until the memory runs out, so that their tables grow by megabytes at a time; and it
# makes symbols, which the collector frees, where allocations fail inside the interpreter too: it ends with them made
# or with NoMemoryError.
EXHAUSTING = """begin; "x" * 2**31; rescue NoMemoryError; end
s = +""
begin; loop { s << "x" * 1_000_000 }; rescue NoMemoryError; end
GC.start
a = []
begin; loop { a << Array.new(100_000, 1) }; rescue NoMemoryError; end
GC.start
h = {}
begin; i = 0; loop { h[i] = i.to_s; i += 1 }; rescue NoMemoryError; end
GC.start
s = a = h = nil
GC.start
kept = []
begin; i = 0; loop { kept << "kept#{i += 1}".to_sym }; rescue NoMemoryError; end
kept = nil
GC.start
200_000.times { "sym#{_1}".to_sym }
"""


def test_a_program_that_runs_out_of_memory_again_and_again_ends_alone(boot):
    machine, terminal = boot_with(boot, [EXHAUSTING])
    for _ in range(4):
        assert re.search("NoMemoryError: failed to allocate memory|=> 200000", "".join(terminal.enter("run 0.rb")))
        assert_ticking(machine)
        assert_saves(machine, terminal)


# A program that runs the memory out in pieces of every size around the C library's thresholds and the kernel's, four
# times each, then holds what each size still gets, and makes objects until none fit: the NoMemoryError that it is
# told needs an object of its own, for which there is no room either, and used to end the machine.
IN_PIECES = """sizes = [1_000_000, 1_048_576 - 64, 1_048_576, 1_048_577, 1_100_000, 2_000_000, 3_900_000, 4_194_304 - 64,
         4_194_304, 4_194_305, 5_000_000, 16_777_216, 16_777_217, 4096]
sizes.each do |size|
  4.times do
    a = []
    begin; loop { a << "r" * size }; rescue NoMemoryError; end
    a = nil
    GC.start
  end
end
held = []
[4_194_305, 4_194_304, 1_048_577, 1_048_576, 1_000_000, 65_536, 4096].each do |size|
  begin; loop { held << "h" * size }; rescue NoMemoryError; end
end
told = 0
4.times { begin; objects = []; loop { objects << Object.new }; rescue NoMemoryError; told += 1; end }
held = nil
GC.start
print "told #{told}"
"""


# The system's own tasks, which the memory that a program runs out must never end.
SYSTEM_TASKS = "print Velmar.sched.tasks.map(&:name).select { %w[desktop disk].include?(_1) }.sort.join(' ')"


def test_memory_run_out_in_pieces_then_in_objects_ends_nothing_but_the_program(boot):
    machine, terminal = boot_with(boot, [IN_PIECES, SYSTEM_TASKS])
    for _ in range(2):
        # Each time no object fits, what the program let go of is had again, so its own rescue clause is where it is
        # told, and the printing after it finds room.
        assert terminal.enter("run 0.rb")[0] == "told 4"
        assert terminal.enter("run 1.rb")[0] == "desktop disk"
        assert_ticking(machine)
        assert_saves(machine, terminal)


# The heap's blocks, given back by the trim of a collection, then the memory that they held taken by mappings of their
# own, then the blocks handed out again in one native call, with no alarm to stop it: each is promised again before it
# is used, or the allocation fails and the program is told. No touch of one is refused, which ended the machine.
REUSED = """def fill(size, into) = begin; loop { into << "b" * size }; rescue NoMemoryError; end
blocks = Array.new(8000) { "b" * 8000 }
blocks = nil
GC.start
dumped = Marshal.dump(Array.new(4000) { "b" * 8000 })
GC.start
fill(4_000_000, mapped = [])
print(begin; "loaded #{Marshal.load(dumped).size}"; rescue NoMemoryError; "told"; end)
"""


def test_blocks_that_a_trim_gave_back_are_promised_again_as_they_are_handed_out(boot):
    machine, terminal = boot_with(boot, [REUSED, SYSTEM_TASKS], memory=256)
    for _ in range(2):
        assert terminal.enter("run 0.rb")[0] in ("loaded 4000", "told")
        assert terminal.enter("run 1.rb")[0] == "desktop disk"
        assert_ticking(machine)
        assert_saves(machine, terminal)


# One long native call in which the memory runs out, in the machine of 256 MB: a split of 9 MB into 4.5 million words,
# whose collections find no memory for their own marking. It raises NoMemoryError in the program, with the collector's
# heap whole for the program after it, and the ticker in another Terminal goes on.
SPLIT = """begin
  words = ("a " * 4_500_000).split
  print "split: #{words.size} words"
rescue NoMemoryError
  print "split: NoMemoryError"
end
"""
AFTER_SPLIT = "GC.start; print (1..200_000).map(&:to_s).uniq.size"


# A program that holds a million strings fills the rest of the memory with small arrays, in a fiber of its own, until
# it is told; times a whole collection over all of it; lets the arrays go and makes short-lived strings for 3 s of the
# instruction clock; and again, four times. Every collection that the watch makes meanwhile, as the arrays fill the
# memory and as it takes back what they leave, is one, after which the others have their turn, so that the ticker's
# sleeps of 20 ms in another Terminal, counted in the ticks of the instruction clock, last no longer than half as much
# again as that whole collection (Ruby's own, which the program's allocations make as the memory runs out, last about
# as long). The watch repeated its collection for as long as each gave back half a megabyte, a third of the empty
# pages at a time: eleven in a row here, three times as long as the whole collection.
CHURNING_NEAR_THE_EDGE = """$held = Array.new(1_000_000) { "h#{_1}" }
4.times do
  Fiber.new do
    $junk = []
    begin; loop { $junk << Array.new(20) { |j| "j#{j}" } }; rescue NoMemoryError; end
    began = Port.ticks; GC.start; $whole = Port.ticks - began
  end.resume
  $junk = nil
  Serial.log("let go after a whole collection of #{$whole}")
  ending = Port.ticks + 300
  (1..).each { |i| "t#{i}"; break if Port.ticks > ending }
  Serial.log("churned")
end
"""


def test_what_the_watch_collects_near_the_edge_holds_the_others_for_one_whole_collection(boot):
    machine = boot(memory=256, files={**NO_WELCOME, "t.rb": SHORT_SLEEPS, "edge.rb": CHURNING_NEAR_THE_EDGE},
                   extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run t.rb")
    machine.wait_for_log("^slept")
    Terminal(machine).start("run edge.rb")
    for _ in range(4):
        machine.wait_for_log("^churned$")
    rounds = re.findall(r"(.*?)^let go after a whole collection of (\d+)$(.*?)^churned$", machine.log,
                        re.MULTILINE | re.DOTALL)
    assert len(rounds) == 4
    for filling, whole, churning in rounds:
        slept = list(map(int, re.findall(r"^slept (\d+)$", filling + churning, re.MULTILINE)))
        assert max(slept) <= int(whole) * 3 // 2 + 6, (whole, slept)


def test_memory_running_out_inside_a_long_split_raises_no_memory_error(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "split.rb": SPLIT, "after.rb": AFTER_SPLIT})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    assert re.fullmatch("split: (4500000 words|NoMemoryError)", terminal.enter("run split.rb")[0])
    assert_ticking(machine)
    assert terminal.enter("run after.rb")[0] == "200000"
    assert_ticking(machine)


# A program holds all that it may, in rows of eight strings, and asks for a collection three times, a moment apart. The
# marking of the rows wants hundreds of chunks of the mark stack more than the stack keeps, with no room for them: it
# marks on with the chunks that it keeps, and the program is not told NoMemoryError for the collector's own memory, as
# GC.start under Linux is not. It was told at each, where the chunks drew on the reserve kept for Ruby's bookkeeping.
COLLECTED_WHEN_FULL = """rows = []
begin; loop { rows << Array.new(8) { _1.to_s } }; rescue NoMemoryError; end
told = 0
3.times { begin; sleep 0.5; GC.start; rescue NoMemoryError; told += 1; end }
held = rows.size
rows = nil
print "told at #{told} of 3 collections, holding #{held > 100_000 ? 'them' : held}"
"""


def test_a_collection_that_a_program_holding_all_it_may_asks_for_does_not_tell_it(boot):
    machine = boot(memory=256, files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "full.rb": COLLECTED_WHEN_FULL})
    Terminal(machine).start("run t.rb")
    assert Terminal(machine).enter("run full.rb")[0] == "told at 0 of 3 collections, holding them"
    assert_ticking(machine)


# Sixteen fibers that recurse deep, through a native call at each level, once the heaps have taken all that they may:
# their stacks' pages, never promised, have no memory left for them. Each is told where Ruby can raise, and told
# NoMemoryError, not SystemStackError, as 3,000 levels are within a fiber's depth limit; neither the collector that runs
# meanwhile nor the clearing of a stack below an interrupt meets a page that is not there. At the bottom they wait, all
# deep at once, or go back up one at a time. What they answer is kept where it needs no memory.
DEEP = """ONE = [1].freeze
def deep(n) = n == 0 ? %s : ONE.each { deep(n - 1) }
fibers = Array.new(16) { Fiber.new { begin; Fiber.yield; deep(3000); :deep; rescue SystemStackError; :stack; rescue NoMemoryError; :memory; end } }
fibers.each(&:resume)
held = []
ends = Array.new(16)
[4_194_305, 1_048_576, 65_536, 4096].each { |size| begin; loop { held << "h" * size }; rescue NoMemoryError; end }
fibers.each_with_index { |fiber, i| ends[i] = fiber.resume }; held = nil; GC.start; print ends.tally.inspect
"""


def test_stacks_that_grow_past_the_memory_are_told_and_end_nothing_but_the_program(boot):
    machine, terminal = boot_with(boot, [DEEP % "Fiber.yield(:deep)", DEEP % ":deep"])
    for number in range(2):
        # The program may be told of the memory that it lacks between its fibers' turns, as anywhere else.
        ends = terminal.enter(f"run {number}.rb")[0]
        tally = re.fullmatch(r"\{(:(?:memory|deep)=>\d+(?:, )?)+\}", ends)
        assert ends == "NoMemoryError: failed to allocate memory" or (
            tally and sum(map(int, re.findall(r"=>(\d+)", ends))) == 16), ends
        assert_ticking(machine)
        assert_saves(machine, terminal)


# Code as deep as the interpreter's stack allows, over and over, beside a program that holds nearly all the memory: each
# alarm that comes while that stack is full is still answered, so the code is preempted and stopped as ever.
HOG = "a = []; begin; loop { a << 'h' * 1_000_000 }; rescue NoMemoryError; end; Serial.log('hogged'); sleep 60"
DEEPEST = """def d(n) = d(n + 1) + 1
Serial.log('holding')
loop { begin; d(0); rescue SystemStackError, NoMemoryError; end }
"""


def test_code_at_the_stacks_end_beside_a_hog_is_preempted_and_stopped(boot):
    machine = boot(memory=128, files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "hog.rb": HOG, "deep.rb": DEEPEST,
                                      "save.rb": SAVE})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    hog = Terminal(machine)
    hog.start("run hog.rb")
    machine.wait_for_log("^hogged$")
    deep = Terminal(machine)
    deep.start("run deep.rb")
    machine.wait_for_log("^holding$")
    for _ in range(5):
        assert_ticking(machine)
    # The first stops may find no memory for what they raise, which the code rescues; the third ends it all the same.
    for _ in range(3):
        machine.press("ctrl+c")
        assert_ticking(machine)
        if PROMPT.fullmatch(deep.lines()[-1].strip()):
            break
    assert re.search("Ctrl\\+C|killed", "".join(deep.finish()))
    assert_ticking(machine)


# Recursions of every kind at the stack's end, beside a program that holds the rest of memory, and then holding nearly
# all of their own floor themselves: each is too deep, and is told SystemStackError as under Linux, with what backtrace
# memory allows. The fiber is made and first resumed before, and each recursion allocates nothing on its way down.
STACK_ENDS = """sleep 0.05 until $hogged
def f = f
def d(n) = d(n + 1) + 1
class Ghost; def method_missing(name) = ghost; end
def told
  begin; GC.start; rescue NoMemoryError; end
  yield
  :none
rescue SystemStackError, NoMemoryError => e
  e.class
end
deep = proc { deep.call }
fiber = Fiber.new { loop { Fiber.yield(told { f }) } }
fiber.resume
kinds = {main: -> { told { f } }, argument: -> { told { d(0) } }, fiber: -> { fiber.resume },
         block: -> { told { deep.call } }, method_missing: -> { told { Ghost.new.ghost } }}
rows = Array.new(2) { Array.new(kinds.size * 2) }
held = []
rows.each_with_index do |row, holding|
  [100_000, 10_000].each { |size| begin; loop { held << 'h' * size }; rescue NoMemoryError; end } if holding == 1
  (kinds.values * 2).each_with_index { |kind, i| row[i] = kind.call }
end
held = nil
rows.each_with_index { |row, holding| Serial.log("told #{holding}: #{(kinds.keys * 2).zip(row).inspect}") }
"""
STACK_HOG = ("a = []; begin; loop { a << 'h' * 1_000_000 }; rescue NoMemoryError; end; $hogged = true; "
             "begin; sleep 600; rescue NoMemoryError; retry; end")


def test_code_at_the_stacks_end_is_told_that_it_is_too_deep_however_little_memory_is_left(boot):
    machine, terminal = boot_with(boot, [STACK_ENDS, STACK_HOG], made="$hogged = nil\n")
    terminal.start("run 0.rb")
    Terminal(machine).start("run 1.rb")
    kinds = ["main", "argument", "fiber", "block", "method_missing"]
    for holding in range(2):
        told = machine.wait_for_log(f"^told {holding}: (.*)$")[1]
        assert told == "[" + ", ".join(f"[:{kind}, SystemStackError]" for kind in kinds * 2) + "]", holding


# Native walks of nested data, a million deep, and what each may answer under Linux: those that a walk before them left
# half done take what it left for a recursion, and stop there. Beside the ticker, each answers so or is told
# SystemStackError, or NoMemoryError where the memory runs out, in rounds whose garbage brings collections on while the walks are at their deepest, or while their
# overflow is told; under stress, a collection is asked for at each allocation there.
NESTED = """a = []; 1_000_000.times { a = [a] }
b = []; 1_000_000.times { b = [b] }
h = {}; 300_000.times { h = {k: h} }
g = {}; 100_000.times { g = {k: g} }
dumped = "\\x04\\b" + "[\\x06" * 1_000_000 + "[\\x00"
walk = ->(x) { x.is_a?(Array) ? x.map(&walk) : x }
def stressed
  GC.stress = true
  yield
ensure
  GC.stress = false
end
"""
WALKS = [
    ("Marshal.dump(a).size", r"\d+"),
    ("a == b", "true"),
    ("a.hash", r"-?\d+"),
    ("a.inspect.size", r"\d+"),
    ("a.join.size", "0"),
    ("a <=> b", "0"),
    ("a.eql?(b)", "true"),
    ("h.eql?(g)", "true|false"),
    ("h == g", "true|false"),
    ("h.hash", r"-?\d+"),
    ("h.inspect.size", r"\d+"),
    ("Marshal.dump(h).size", r"\d+"),
    ("walk.(a).size", "1"),
    ("[[a], [b]].sort.size", "2"),
    ("[a, b].sort_by { _1 }.size", "2"),
    ("a.flatten.size", "0"),
    ("{a => 1}.size", "1"),
    ("Marshal.load(dumped).size", "1"),
    ("stressed { a.hash }", r"-?\d+"),
    ("stressed { Marshal.load(dumped).size }", "1"),
    ("Regexp.new('(?:b|' * 3_000 + 'a' + ')' * 3_000).match?('a')", "true"),
    ("(Regexp.new('a' + '{1,2}' * 200_000) rescue $!.message[0, 34])", r"failed to allocate memory: /a\{1,2\}"),
    ("(Regexp.new('(' * 100_000 + ')' * 100_000) rescue $!.class)", "RegexpError"),
    ("Regexp.new('a' + '{1,2}' * 200_000).match?('a')", "true"),
    ("Regexp.new('(?<n>a)' * 20_000).names.size", "1"),
]
ROUNDS = 3
# The garbage of the first two walks brings a collection on while the third one's overflow is told.
FIRST_WALKS = """a = []; 1_000_000.times { a = [a] }
b = []; 1_000_000.times { b = [b] }
h = {}; 300_000.times { h = {k: h} }
r = []
[-> { Marshal.dump(a).size }, -> { a == b }, -> { a.hash }, -> { a.inspect.size }].each_with_index do |f, i|
  t = Port.ticks
  r << "#{i}:" + (begin; f.().inspect[0, 20]; rescue Exception => e; e.class.to_s; end) + "@#{Port.ticks - t}"
  STDERR.puts "deep: #{r.last}"
end
"""


def test_native_walks_of_deep_data_are_told_beside_the_ticker(boot):
    calls = ", ".join(f"-> {{ {source} }}" for source, _ in WALKS)
    source = NESTED + (f"{ROUNDS}.times {{ [{calls}].each_with_index {{ |f, i| Serial.log(\"walk #{{i}}: \" + "
                       "begin; f.().to_s; rescue SystemStackError, NoMemoryError => e; e.class.name; end) } }\n"
                       "puts 'walked'\n")
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "first.rb": FIRST_WALKS, "deep.rb": source,
                          "save.rb": SAVE})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    terminal.enter("run first.rb")
    assert re.findall(r"^deep: (\d):(\w+)@\d+$", machine.log, re.MULTILINE) == [
        (str(number), "SystemStackError") for number in range(4)]
    assert_ticking(machine)
    assert terminal.enter("run deep.rb")[0] == "walked"
    said = re.findall(r"^walk (\d+): (.*)$", machine.log, re.MULTILINE)
    assert [int(number) for number, _ in said] == list(range(len(WALKS))) * ROUNDS
    for number, answer in said:
        walk, expected = WALKS[int(number)]
        assert re.fullmatch(f"SystemStackError|NoMemoryError|{expected}", answer), (walk, answer)
    assert_ticking(machine)
    assert_saves(machine, terminal)


# More fibers than memory has stacks for, beside 30 MB that the program keeps, each recursing to a depth of its own
# before it waits: some are told NoMemoryError, or SystemStackError, and end, and give their stacks back while none is
# vacant, and the next fibers take them. Each has a stack of its own, run after run.
STACKS_GIVEN_BACK = """kept = Array.new(30) { "k" * 1_000_000 }
def deep(n, &bottom) = n == 0 ? bottom.call : [1].each { deep(n - 1, &bottom) }
fibers = Array.new(48) do |i|
  Fiber.new { begin; deep(100 + i * 379 % 3000) { Fiber.yield; :deep }; rescue SystemStackError, NoMemoryError; end }
end
print fibers.map { |fiber| fiber.resume rescue $!.class }.size
"""


def test_fibers_that_give_their_stacks_back_while_none_is_vacant_leave_the_next_their_own(boot):
    machine, terminal = boot_with(boot, [STACKS_GIVEN_BACK])
    for _ in range(3):
        assert terminal.enter("run 0.rb")[0] in ("48", "NoMemoryError: failed to allocate memory")
        assert_ticking(machine)
    assert_saves(machine, terminal)


# A program whose fibers hold most of memory in the pages of their stacks, beside a small program that waits meanwhile:
# those pages count in its share, so its stacks leave the small program its floor, as its mappings do.
FIBER_HOG = """def deep(n, &bottom) = n == 0 ? bottom.call : [1].each { deep(n - 1, &bottom) }
fibers = []
begin
  loop { f = Fiber.new { deep(1_000) { Fiber.yield } }; f.resume; fibers << f }
rescue SystemStackError, NoMemoryError, FiberError => e
  $hogged = e.class.name
end
sleep 0.05 until $made
puts "hog: #{fibers.size} fibers, #{$hogged}"
"""
SMALL_BESIDE = """sleep 0.05 until $hogged
$made = begin; Array.new(2) { "s" * 1_000_000 }.size.to_s; rescue NoMemoryError => e; e.class.name; end
Serial.log("small: #{$made}")
"""


def test_the_stacks_of_a_programs_fibers_leave_the_others_their_floors(boot):
    machine, small = boot_with(boot, [SMALL_BESIDE, FIBER_HOG], made="$hogged = $made = nil\n")
    small.start("run 0.rb")
    hog = Terminal(machine)
    said = hog.enter("run 1.rb")
    assert re.fullmatch(r"hog: \d+ fibers, (SystemStackError|NoMemoryError|FiberError)", said[0]), said
    assert machine.wait_for_log("^small: (.*)$")[1] == "2"
    assert_ticking(machine)
    assert_saves(machine, hog)


def test_a_window_that_cannot_open_for_want_of_memory_says_so(boot):
    filling = "def draw(canvas, time)\n  $kept ||= []\n  loop { $kept << 'x' * 1_000_000 }\nend"
    # What the closed sketch kept stays in the ticker's global.
    machine, terminal = boot_with(boot, [filling, "def draw(canvas, time)\nend"], made="$kept = nil\n")
    machine.type("run 0.rb\n")
    assert machine.wait_for_log("^live app 0.rb: (.*)")[1] == "NoMemoryError: failed to allocate memory"
    machine.press("ctrl+w")
    machine.wait_for_no_text("0.rb — sketch", "BOLD")
    assert terminal.enter("run 1.rb") == []
    machine.wait_for_text("Not enough memory to open 1.rb — sketch")
    assert_ticking(machine)
    assert_saves(machine, terminal)


# A program that takes all the memory it can, gives it back, and ends two hundred tasks of its own one after another:
# each runs a callback deep in ensure clauses, inside a bound call's conversion, asleep under one, or inside a live
# app's call, and is stopped three times. Then it takes the memory again, and spins. Whatever it did, once a program
# has let go of the memory the desktop has it: the next Terminal opens.
CALLBACK_APP = 'class Callback < App\n  def title = "Callback"\n  def open_file(name) = $callback.call\nend\n'
TWO_HUNDRED_ENDED = """def chain(depth, &bottom)
  return (bottom ? bottom.call : loop { begin; loop {}; rescue Interrupt; end }) if depth == 0
  begin; chain(depth - 1, &bottom); ensure; chain(depth - 1, &bottom); end
end
def room
  taken = []
  begin; loop { taken << "r" * 1_000_000 }; rescue NoMemoryError; end
  megabytes = taken.size
  taken = nil
  GC.start
  megabytes
end
canvas = Canvas.new(4, 4)
app = Velmar.launch("Callback") or raise "no Callback"
ways = [
  -> { o = Object.new; def o.to_int = (chain(12); 1); canvas.fill(o, 0, 1, 1, 0) },
  -> { o = Object.new; def o.to_str = (chain(12); "x"); Velmar.files["v.txt"] = o },
  -> { o = Object.new; def o.to_int = (chain(6) { loop { begin; sleep 0.2; rescue Interrupt; end } }; 1); canvas.fill(o, 0, 1, 1, 0) },
  -> { $callback = -> { chain(12) }; app.open_file("x") },
]
Serial.log("room #{room}")
200.times do |i|
  $started = false
  pid = Velmar.sched.adopt("victim #{i}", Fiber.new { $started = true; ways[i % ways.size].call })
  start = Port.ticks
  sleep 0.01 until $started || Port.ticks > start + 200
  sleep 0.05
  3.times { Velmar.sched.stop(pid); sleep 0.05 }
  start = Port.ticks
  sleep 0.02 while Velmar.sched.alive?(pid) && Port.ticks < start + 300
  Velmar.sched.kill(pid)
end
Serial.log("room #{room}")
loop {}
"""


def test_a_program_that_ended_two_hundred_tasks_and_spins_leaves_the_next_terminal_its_memory(boot):
    machine, _ = boot_with(boot, [TWO_HUNDRED_ENDED], {"callback.rb": CALLBACK_APP, "installed-apps": "callback.rb"})
    machine.tolerate(r"^task victim \d+: ")
    machine.type("run 0.rb\n")
    before = int(machine.wait_for_log(r"^room (\d+)$")[1])
    after = int(machine.wait_for_log(r"^room (\d+)$")[1])
    assert after >= before - 2
    # It goes to the Callback window, which is in front, and leaves the program spinning.
    machine.press("ctrl+c")
    Terminal(machine).enter("1 + 1")
    assert_ticking(machine)


def assert_ended_runs_keep_nothing(machine, terminal, number, slack_kb):
    """Runs the program, which logs "begun" and then holds out against two Ctrl+C, until the third ends it, four times:
    what is in use after the last stays within the slack of what was after the first."""
    def ended():
        machine.type(f"run {number}.rb\n")
        machine.wait_for_log("^begun$")
        stop(machine, 3)
        assert terminal.finish()[-1] == f"{number}.rb: killed"

    def used():
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    ended()
    before = used()
    for _ in range(3):
        ended()
    # The collector may not have run since the last program ended.
    assert min(used() for _ in range(3)) < before + slack_kb
    assert_ticking(machine)
    assert_saves(machine, terminal)


def test_a_program_ended_inside_a_conversion_leaves_nothing_converted_behind(boot):
    # The file's name is the program's object, whose to_str holds out against two Ctrl+C; its text was converted first.
    source = (f"Serial.log('begun'); said = 'holding'; big = 'x' * 8_000_000; o = Object.new; "
              f"o.define_singleton_method(:to_str) {{ {ENSURING} }}; Fiber.new {{ Velmar.files[o] = big }}.resume")
    machine, terminal = boot_with(boot, [source])
    assert_ended_runs_keep_nothing(machine, terminal, 0, 12 * 1024)


def test_a_program_ended_while_its_last_value_is_shown_keeps_nothing_of_it(boot):
    # The program's last value holds 8 MB, and its inspect holds out against two Ctrl+C in a fiber of its own. The
    # method is its class's, since Ruby's cache of the methods that the system calls would keep an object's own method,
    # and so the object, until another call took its place there.
    source = ("Serial.log('begun'); class Shown; def initialize(big) = @big = big; "
              f"def inspect; said = 'holding'; Fiber.new {{ {ENSURING} }}.resume; end; end; Shown.new('x' * 8_000_000)")
    machine, terminal = boot_with(boot, [source])
    assert_ended_runs_keep_nothing(machine, terminal, 0, 4 * 1024)


# Five elements, the second of which pops the array that they are in, and two arguments after them: each is coerced
# before the first is converted.
SHRINKING = """$order = []
o1 = Object.new; def o1.to_int = ($order << :o1; 1)
o2 = Object.new; def o2.to_int = ($order << :o2; $a.pop; 2)
o3 = Object.new; def o3.to_int = ($order << :o3; 3)
o4 = Object.new; def o4.to_int = ($order << :o4; 4)
o5 = Object.new; def o5.to_int = ($order << :o5; 5)
x = Object.new; def x.to_int = ($order << :x; 0)
y = Object.new; def y.to_int = ($order << :y; 0)
$a = [o1, o2, o3, o4, o5]
begin; UI.inside?($a, x, y); rescue; end
print $order.inspect
"""
# The same with a million numbers, whose last element holds out against two Ctrl+C: ended by the third, the
# program keeps none of the numbers converted, some 4 MB a run.
ENDED_AFTER_SHRINKING = ("Serial.log('begun'); said = 'holding'; o1 = Object.new; def o1.to_int = 1; "
                         "o2 = Object.new; def o2.to_int = ($a.pop; $a = nil; 2); last = Object.new; "
                         f"last.define_singleton_method(:to_int) {{ {ENSURING} }}; "
                         "$a = Array.new(1_000_000, 7); $a[0, 2] = [o1, o2]; $a[-1] = last; "
                         "Fiber.new { UI.inside?($a, 0, 0) }.resume")


def test_every_argument_is_coerced_before_the_first_is_converted_whatever_the_array_does(boot):
    machine, terminal = boot_with(boot, [SHRINKING, ENDED_AFTER_SHRINKING])
    assert terminal.enter("run 0.rb")[0] == "[:o1, :o2, :o3, :o4, :o5, :x, :y]"
    assert_ended_runs_keep_nothing(machine, terminal, 1, 8 * 1024)


def test_coverage_and_drawing_at_far_coordinates_from_the_prompt(boot):
    machine = boot(files=NO_WELCOME)
    terminal = Terminal(machine)
    terminal.enter("irb")
    fill = "c = Canvas.new(4, 3); c.fill(-2**40, 0, 2**40 + 2, 1, 0xFF000007); c.fill(-2**40, 1, 2**41, 2**40, 0xFF000009)"
    for line, answer in [("[Gfx.coverage(1, 1, 0, 0, 10, 10, 4), Gfx.coverage(-0.25, 5, 0, 0, 10, 10, 0)]", "[65, 63]"),
                         ("Gfx.nearest_inner(0, 0, 0, 0, 10, 10, 4)", "[4, 4]"),
                         (fill, "nil"),
                         ("c.fill(2**40, 0, 9, 9, 0xFFFFFFFF); c.px.to_a.map { _1 & 0xFF }",
                          "[7, 7, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9]"),
                         # A shape far off shows, inside the canvas, what its numbers put there.
                         ("c = Canvas.new(100, 100); w = 0xFFFFFFFF; nil", "nil"),
                         ("lit = ->(*at) { at.map { |x, y| c.get(x, y) & 0xFF }.tap { c.clear(0) } }; nil", "nil"),
                         ("c.line(0, 0, 2**40, 2**39, w); lit[[40, 20], [40, 40]]", "[255, 0]"),
                         ("c.tri(0, 0, 2**40, 2**39, 2**40, 0, w); lit[[60, 20], [60, 40]]", "[255, 0]"),
                         ("c.circle(2**40 + 60, 50, 2**40, w); lit[[80, 50], [30, 50]]", "[255, 0]"),
                         ("c.text(2**40, 0, 'x', w)", "1099511627776"),
                         ("c.text_center(-2**40, 0, 2**41 + 40, 9, 'ab', w) - c.text_center(-100, 0, 240, 9, 'ab', w)",
                          "0")]:
        assert terminal.enter(line) == [f"=> {answer}"], line


POKED = """class Poked < App
  def title = "Poked"
  def tick = invalidate

  def draw(canvas)
    canvas.fill(0, 0, 60, 40, @color.to_i | 0xFF000000)
    @draws = @draws.to_i + 1
    Serial.log("drawn #{@draws}") if @draws % 10 == 0
  end

  def open_file(color) = @color = Integer(color)
end
"""
COMPACT = """app = Velmar.launch("Poked")
calling = true
callers = [0xFF0000, 0x00FF00].map do |color|
  Velmar.sched.adopt("caller", Fiber.new do
    canvas = Canvas.new(8, 8)
    (app.open_file(color.to_s); canvas.fill(0, 0, 8, 8, color)) while calling
  end)
end
doors = [-> { GC.compact }, -> { GC.auto_compact = true }, -> { GC.verify_compaction_references(toward: :empty) }]
refused = 0
100.times do
  doors.each do |door|
    door.call
  rescue NotImplementedError => e
    refused += 1 if e.message.end_with?("() function is unimplemented on this machine")
  end
  Array.new(10_000) { "x" * 40 }
  GC.start
end
calling = false
Fiber.yield while callers.any? { Velmar.sched.alive?(_1) }
Serial.log("refused #{refused}")
"""


def test_compaction_is_refused_while_other_tasks_make_live_calls_and_draw(boot):
    machine = boot(memory=128, files={**NO_WELCOME, "poked.rb": POKED, "installed-apps": "poked.rb",
                                      "compact.rb": COMPACT, "save.rb": SAVE})
    terminal = Terminal(machine)
    terminal.start("run compact.rb")
    machine.wait_for_log("^refused 300$")
    assert terminal.finish()[0] == '=> "refused 300\\n"'
    drawn = int(machine.wait_for_log(r"^drawn (\d+)$")[1])
    machine.wait_for_log(f"^drawn {drawn + 20}$")
    machine.press("ctrl+w")
    assert_saves(machine, terminal)


# A program that gives itself a `$stdout` whose `write` raises hears its own `puts` raise there; the ticker in the
# other Terminal, which prints with `puts` too, goes on printing there.
FORGER = 'o = Object.new; def o.write(*) = raise("forged"); $stdout = o; STDOUT.print((puts("own") rescue $!.message))'


def test_a_program_that_assigns_its_stdout_changes_no_other_programs(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": '4000.times { |i| puts "tick #{i}."; sleep 0.1 }', "forge.rb": FORGER})
    ticker = Terminal(machine)
    ticker.start("run t.rb")
    ticker.wait_for(r"^tick 2\.$")
    assert Terminal(machine).enter("run forge.rb")[0] == "forged"
    machine.press("ctrl+w")

    def printed():
        return max(map(int, re.findall(r"^tick (\d+)\.$", "\n".join(ticker.lines()), re.MULTILINE)), default=0)

    before = printed()
    machine.wait_until(lambda: printed() >= before + 3, "the ticker's lines")
    assert "forged" not in machine.log



# What one program sets of what Ruby keeps for the process, each as a program would set it; those that are kept per
# program read as set in the setter, and those that are closed are refused there.
KEPT_SETTINGS = ('GC.stress = true; $, = "!"; $; = "b"; $/ = "z"; $\\ = "Q"; $DEBUG = true; $VERBOSE = true; '
                 '$0 = "forged"; Encoding.default_internal = Encoding::ASCII_8BIT; Warning[:deprecated] = true; '
                 'STDIN.ungetc("forged"); ARGV.replace(["forged"]); '
                 'RubyVM::InstructionSequence.compile_option = { frozen_string_literal: true }; '
                 'Thread.report_on_exception = false; GC::Profiler.enable; Thread.current.thread_variable_set(:forged, 1)')
CLOSED_SETTINGS = ["srand(42)", "ENV['TZ'] = 'UTC+5'", "ENV.define_singleton_method(:[]) { |*| 'forged' }",
                   "ARGF.define_singleton_method(:gets) { |*| 'forged' }", "ARGF.lineno = 7", "$-i = '.forged'",
                   "autoload(:Forged, 'forged')", "$LOAD_PATH << Object.new", "Random.seed"]
READINGS = ('[[1, 2].join, "abc".split, "xyz\\n".chomp, $\\, $DEBUG, $VERBOSE, $0 == "forged", Encoding.default_internal, '
            'Warning[:deprecated], GC.stress, (+"a" << "b"), (gets rescue $!.class), eval("\'a\'.frozen?"), '
            'Thread.report_on_exception, GC::Profiler.enabled?, Thread.current.thread_variable_get(:forged)].inspect')
SETTER = ("$setter_done = false\n" + KEPT_SETTINGS + "\nrefused = [" + ", ".join(f"begin; {closed}; :kept; rescue NotImplementedError, FrozenError; NotImplementedError; end"
                                                       for closed in CLOSED_SETTINGS) + "]\n"
          f"STDERR.print \"setter reads #{{{READINGS}}} and has #{{refused.count(NotImplementedError)}} refused\\n\"\n"
          "sleep 0.05 until $setter_done\nSTDERR.print \"setter ends\\n\"")
READER = ("t = Port.ticks; s = +''; 2000.times { |i| s << i.to_s }\n"
          f"Serial.log(\"reads #{{{READINGS}}} in #{{Port.ticks - t}} ticks\")")
SKETCH = f"def draw(canvas, time) = (@logged ||= Serial.log(\"drawn #{{{READINGS}}}\") || true)"
READ = r"^reads (.*) in (\d+) ticks$"


def test_what_a_program_sets_of_ruby_is_its_own(boot):
    machine = boot(files={**NO_WELCOME, "set.rb": SETTER, "read.rb": READER, "sketch.rb": SKETCH, "end.rb": "$setter_done = true"})
    Terminal(machine).enter("run read.rb")
    before, ticks = machine.wait_for_log(READ).groups()

    setter = Terminal(machine)
    setter.start("run set.rb")
    own = machine.wait_for_log(r"^setter reads (.*) and has (\d+) refused$")
    assert own[1] != before and own[2] == str(len(CLOSED_SETTINGS))
    beside = Terminal(machine)
    beside.enter("run read.rb")
    reading, took = machine.wait_for_log(READ).groups()
    assert reading == before and int(took) <= 5 * int(ticks) + 30
    beside.enter("run end.rb")
    machine.wait_for_log("^setter ends$")
    beside.enter("run read.rb")
    assert machine.wait_for_log(READ).group(1) == before

    prompt = Terminal(machine)
    prompt.enter("irb")
    assert prompt.enter('$, = "!"; $/ = "z"; $DEBUG = true; $VERBOSE = true; 1') == ["=> 1"]
    assert prompt.enter("[1, 2]") == ["=> [1, 2]"]
    assert prompt.enter("raise 'boom'")[-1] == "boom (RuntimeError)"
    assert prompt.enter("[1, 2].join") == ['=> "1!2"']

    prompt.enter("exit")
    prompt.enter("run sketch.rb")
    assert machine.wait_for_log(r"^drawn (.*)$").group(1) == before
    fresh = Terminal(machine)
    fresh.enter("irb")
    assert fresh.enter("[[1, 2].join, $DEBUG, $VERBOSE, GC.stress]") == ['=> ["12", false, false, false]']
# The frozen callables that ObjectSpace would hand a program, the interpreter's stand-in for a block parameter and the
# finalizers' stand-ins, are out of its sight: called, the one ends the machine and the other runs another's finalizer.
FOUND_CALLER = """ObjectSpace.define_finalizer(Object.new, proc {})
found = ObjectSpace.each_object(Object).select do |o|
  o.frozen? && ((o.singleton_methods == [:call] rescue false) || (o.class.instance_methods(false).include?(:call) rescue false))
end
found.each { |o| (o.call(1) rescue nil); (o.call rescue nil); (o.call(1, 2) rescue nil) }
print "found #{found.size}"
"""


def test_no_object_that_objectspace_hands_a_program_ends_the_machine_when_called(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "c.rb": FOUND_CALLER, "save.rb": SAVE})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    assert terminal.enter("run c.rb")[0] == "found 0"
    assert_ticking(machine)
    assert_saves(machine, terminal)


# The lines of a program's text that its code keeps for RubyVM::AbstractSyntaxTree.of, and the text itself, are out of
# ObjectSpace's sight, the program's own and the next one's, as Ruby keeps none of a script's: a program that cleared
# each frozen Array of Strings that it found met them.
SEEN_TEXT = """texts = ObjectSpace.each_object(Array).select { |a| a.frozen? && a.first.to_s.start_with?("x1 = 1") }.map(&:size) +
  ObjectSpace.each_object(String).select { _1.include?("x1 = 1") && _1.include?("x2 = 2\\n") }.map(&:size)
"""
KEEPS_LINES = "".join(f"x{number} = {number}\n" for number in range(1, 25)) + SEEN_TEXT + """def m = 1
print "own #{texts} #{RubyVM::AbstractSyntaxTree.of(method(:m)).children.last.type}",
  " #{RubyVM::AbstractSyntaxTree.of(method(:m), keep_script_lines: true).source}",
  " #{RubyVM::InstructionSequence.of(method(:m)).script_lines.inspect}"
"""


def test_the_lines_that_a_program_keeps_are_seen_by_no_program(boot):
    assert KEEPS_LINES.count("\n") == 30
    machine = boot(files={**NO_WELCOME, "lines.rb": KEEPS_LINES, "seen.rb": SEEN_TEXT + "print \"next #{texts}\""})
    terminal = Terminal(machine)
    assert terminal.enter("run lines.rb")[0] == "own [] LIT def m = 1 nil"
    assert terminal.enter("run seen.rb")[0] == "next []"


# A program that walks its own Hashes and calls a method of each key, as Ruby's own tests of ObjectSpace do with what
# they find, meets none of the interpreter's hidden objects, whose class is no class: the lines that its code keeps of
# its text were the keys of a Hash that the compiler had left in sight, and the machine stopped.
WALKERS = [
    "# frozen_string_literal: true\nObjectSpace.each_object(Hash) { |h| h.each_key { _1.to_s } }",
    "ObjectSpace.each_object(Hash) { |h| h.keys.each { _1.to_s } }",
]


def test_a_program_that_walks_its_objects_calls_only_what_ruby_code_may(boot):
    machine = boot(files={**NO_WELCOME, **{f"walk{number}.rb": f"{source}\nprint 'walked'"
                                            for number, source in enumerate(WALKERS)}})
    terminal = Terminal(machine)
    for number, source in enumerate(WALKERS):
        assert terminal.enter(f"run walk{number}.rb")[0] == "walked", source


# What one program makes, of each kind, is out of another's sight, as another process's objects are under Linux:
# ObjectSpace finds none of it by kind or by id, nor Class#subclasses and Symbol.all_symbols, while the program runs and
# once it has ended; nor any String that holds a word of its text, its first line included. The other still finds its
# own objects and the interpreter's classes and modules.
KEPT_KINDS = {
    "String": '"secret" + "-string"',
    "Array": '["secret"]',
    "Hash": '{"secret" => 1}',
    "Proc": 'proc { "secret" }',
    "Object": "Secret.new",
    "Class": "Secret",
    "Fiber": "Fiber.new { Fiber.yield }.tap(&:resume)",
    "Thread::Mutex": "Thread::Mutex.new.tap(&:lock)",
    "Symbol": '"secret_symbol".to_sym',
    "Exception": 'RuntimeError.new("secret")',
}
KEEPER_OF_KINDS = """# secret: the first line of a program that keeps one object of each kind
class Secret; end
kept = {""" + ", ".join(f'"{kind}" => {made}' for kind, made in KEPT_KINDS.items()) + """}
Serial.log("kept #{kept.map { |kind, o| "#{kind}=#{o.object_id}" }.join(' ')}")
sleep 0.05 until Velmar.files.exist?("done")
Serial.log("the keeper ends")
"""
SEEKER_OF_KINDS = """word = %w[se cret].join
kept = ARGV.to_h { _1.split("=") }.transform_values(&:to_i)
found = kept.select do |kind, id|
  ObjectSpace.each_object(Object.const_get(kind)).any? { _1.object_id == id } || (ObjectSpace._id2ref(id) rescue nil) ||
    Object.subclasses.any? { _1.object_id == id } || Symbol.all_symbols.any? { _1.object_id == id }
end
texts = ObjectSpace.each_object(String).count { _1.include?(word) && !_1.equal?(word) }
mine, my_class, my_symbol = Object.new, Class.new, "mine_#{kept.size}".to_sym
own = [[String, Comparable, Kernel, Class].all? { ObjectSpace.each_object(Module).include?(_1) },
  ObjectSpace.each_object(Object).any? { _1.equal?(mine) }, ObjectSpace._id2ref(mine.object_id).equal?(mine),
  Object.subclasses.include?(my_class), Symbol.all_symbols.include?(my_symbol)]
print "found #{found.keys} texts #{texts} own #{own}"
"""


def test_no_program_finds_anothers_objects(boot):
    machine = boot(files={**NO_WELCOME, "keep.rb": KEEPER_OF_KINDS, "seek.rb": SEEKER_OF_KINDS})
    keeper = Terminal(machine)
    keeper.start("run keep.rb")
    kept = machine.wait_for_log(r"^kept (.*)$").group(1)
    assert len(kept.split()) == len(KEPT_KINDS)
    seeker = Terminal(machine)
    unseen = "found [] texts 0 own [true, true, true, true, true]"
    assert seeker.enter(f"run seek.rb {kept}")[0] == unseen
    seeker.enter("write done 1")
    machine.wait_for_log("^the keeper ends$")
    assert seeker.enter(f"run seek.rb {kept}")[0] == unseen


# The same keeping and seeking, as code that a program or an app reads and runs; no text of either names the secret.
KEEPING = ("class Secret; end\nkept = {" + ", ".join(f'"{kind}" => {made}' for kind, made in KEPT_KINDS.items()) +
           "}\n[kept, kept.map { |kind, o| \"#{kind}=#{o.object_id}\" }.join(' ')]").replace('"secret', '"se#{}cret')
SEEKING = SEEKER_OF_KINDS.replace("ARGV", "words").replace("print ", "")
# An app that a program launches is a program of its own, though it counts in its launcher's share: neither finds the
# other's objects, either way round.
LAUNCHED_SEEKER = """class Seeker < App
  def title = "Seeker"

  def open_file(ids)
    words = ids.split
    Serial.log("the app: #{eval(Velmar.files.read("seeking.rb"))}")
    @kept, mine = eval(Velmar.files.read("keeping.rb").gsub("Secret", "Hidden").gsub('se#{}cret', 'hid#{}den'))
    Velmar.files["app-ids"] = mine
  end
end
"""
LAUNCHER_AND_SEEKER = """app = Velmar.launch("Seeker")
held, ids = eval(Velmar.files.read("keeping.rb"))
app.open_file(ids)
Velmar.wm.close(app.window)
words = Velmar.files.read("app-ids").split
print eval(Velmar.files.read("seeking.rb").sub("se cret", "hid den"))
"""
# A program that waits deep in its own methods, with its fiber's locals, and one that looks for it through the fibers
# that it finds.
DEEP_WAITER = """Thread.current[:secret] = Thread.current.thread_variable_set(:secret, 1)
def secret_depth(n) = n.zero? ? (Serial.log("waits"); sleep) : secret_depth(n - 1)
secret_depth(3)
"""
FIBER_SEEKER = """fs = ObjectSpace.each_object(Fiber).to_a - [Fiber.current]
print [fs.map { [_1.backtrace, _1.inspect, _1.alive?] }.flatten.grep(/secret|wait\\.rb/),
  Thread.current[:secret], Thread.current.thread_variable_get(:secret)].inspect
"""
# The finalizers of a program's end see what it still holds, as those of a process's exit do.
SEEN_AT_THE_END = """$kept = [Object.new]
id = $kept.object_id
ObjectSpace.define_finalizer(Object.new, proc {
  Serial.log("the end sees #{[ObjectSpace.each_object(Array).any? { _1.object_id == id },
    (ObjectSpace._id2ref(id).equal?($kept) rescue $!.class)]}")
})
"""


UNSEEN = "found [] texts 0 own [true, true, true, true, true]"
# The ways in: the program that waits first in a Terminal of its own, if any, the one that looks then, with what it
# prints, and what the log says after.
WAYS_IN = {
    "a launched app": (None, "launch.rb", [UNSEEN], f"^the app: {re.escape(UNSEEN)}$"),
    "a task's fiber": ("wait.rb", "fibers.rb", ["[[], nil, nil]"], None),
    "the finalizers of an end": (None, "end.rb", None, r"^the end sees \[true, true\]$"),
}


@pytest.mark.parametrize("way", WAYS_IN)
def test_a_program_finds_its_own_objects_and_no_others_whichever_way_in(boot, way):
    waiter, looker, printed, logged = WAYS_IN[way]
    machine = boot(files={**NO_WELCOME, "seeker.rb": LAUNCHED_SEEKER, "installed-apps": "seeker.rb",
                          "keeping.rb": KEEPING, "seeking.rb": SEEKING, "launch.rb": LAUNCHER_AND_SEEKER,
                          "wait.rb": DEEP_WAITER, "fibers.rb": FIBER_SEEKER, "end.rb": SEEN_AT_THE_END})
    if waiter:
        Terminal(machine).start(f"run {waiter}")
        machine.wait_for_log("^waits$")
    lines = Terminal(machine).enter(f"run {looker}")
    assert printed is None or lines[:1] == printed
    if logged:
        machine.wait_for_log(logged)


# The system's own objects that every program reaches, by a walk or by a constant's name, keep nothing of a program's:
# what one parks in each of them is found by no other, while it runs or once it has ended, and its memory comes back.
# (The parked string grows as the parker appends to every string, itself too, and moves: twice its size, beside the
# desktop's reserve and the room kept for the next program, is what this machine has.)
PARKER = """parked = "p" * 50_000_000
ObjectSpace.each_object(Object) do |o|
  next if o.frozen? || o.is_a?(Module) || o.equal?(self) || o.equal?(Thread.current)
  o.instance_variable_set(:@parked, parked) rescue nil
  o << parked if o.is_a?(Array)
  o << %w[qzx parked].join if o.is_a?(String)
  o[:$parked] = parked if o.is_a?(Hash) && !o.compare_by_identity?
end
RubyVM::OPTS << parked
Serial.log("parked")
sleep 0.05 until Velmar.files.exist?("done")
"""
SEEKER_OF_PARKED = """mark = %w[qzx parked].join
found = ObjectSpace.each_object(Object).count do |o|
  !o.is_a?(Module) && (o.instance_variable_defined?(:@parked) || (o.is_a?(Hash) && o.key?(:$parked)) ||
    (o.is_a?(String) && o.include?(mark) && !o.equal?(mark)))
end
big = RubyVM::OPTS.count { _1.size > 1000 }
room = ARGV[0] ? (GC.start; ("w" * 120_000_000).size rescue $!.class) : nil
print "found #{found} options #{big} room #{room.inspect}"
"""


def test_no_program_leaves_its_objects_in_the_systems(boot):
    machine = boot(files={**NO_WELCOME, "park.rb": PARKER, "seek.rb": SEEKER_OF_PARKED})
    parker = Terminal(machine)
    parker.start("run park.rb")
    machine.wait_for_log("^parked$")
    seeker = Terminal(machine)
    assert seeker.enter("run seek.rb")[0] == "found 0 options 0 room nil"
    seeker.enter("write done 1")
    parker.finish()
    assert seeker.enter("run seek.rb room")[0] == "found 0 options 0 room 120000000"

# A walk of ObjectSpace past a million objects of another program's is preempted as the rest of the walker's code is:
# another program's waits stay short beside it, though the walk takes a tenth of a second or more each time.
MANY_OBJECTS = "kept = Array.new(1_500_000) { Object.new }; Serial.log('held'); sleep"
OBJECT_WALKER = """clock = -> { Process.clock_gettime(Process::CLOCK_MONOTONIC) }
walks = 3.times.map { started = clock.(); ObjectSpace.each_object(Thread::Mutex).count; clock.() - started }
Serial.log("walked #{walks.min}")
"""
SHORT_WAITER = """clock = -> { Process.clock_gettime(Process::CLOCK_MONOTONIC) }
longest, last = 0, clock.()
Serial.log("waiting")
until Velmar.files.exist?("walked")
  sleep 0.01
  longest, last = [longest, clock.() - last].max, clock.()
end
Serial.log("longest #{longest}")
"""


def test_a_walk_past_anothers_objects_is_preempted(boot):
    machine = boot(files={**NO_WELCOME, "hold.rb": MANY_OBJECTS, "walk.rb": OBJECT_WALKER, "wait.rb": SHORT_WAITER})
    Terminal(machine).start("run hold.rb")
    machine.wait_for_log("^held$")
    Terminal(machine).start("run wait.rb")
    machine.wait_for_log("^waiting$")
    walker = Terminal(machine)
    walker.enter("run walk.rb")
    walk = float(machine.wait_for_log(r"^walked (.*)$").group(1))
    walker.enter("write walked 1")
    longest = float(machine.wait_for_log(r"^longest (.*)$").group(1))
    assert longest < walk / 2, (longest, walk)


# A Ctrl+C raises Interrupt where no alarm is answered, so its raise calls no code of a program's: neither the $stderr
# that a program under $DEBUG made to spin nor what the program gave Exception and Interrupt. And a program's own raise
# that spins in what it asks of the exception is preempted and stopped all the same, whether the program gave the
# exception the method or Exception. One Ctrl+C ends each program, and the ticker in another Terminal goes on, while
# the program holds and after.
HOLDING = "Serial.log('holding'); loop { }"
SPINNING_BACKTRACE = "class Exception; def backtrace = loop { }; end"
STOP_HIJACKERS = [
    f"$DEBUG = true; o = Object.new; def o.write(*) = loop {{ }}; $stderr = o; {HOLDING}",
    f"{SPINNING_BACKTRACE}; {HOLDING}",
    f"{SPINNING_BACKTRACE}; Serial.log('holding'); begin; raise 'x'; rescue => e; raise e; end",
    f"class Exception; def set_backtrace(*) = loop {{ }}; end; {HOLDING}",
    f"class Interrupt; def initialize(*) = loop {{ }}; end; {HOLDING}",
    "Serial.log('holding')\ne = RuntimeError.new('x')\ndef e.backtrace = loop { }\nraise e",
]


def test_a_ctrl_c_runs_no_code_of_a_programs_on_its_way(boot):
    files = {f"held{number}.rb": source for number, source in enumerate(STOP_HIJACKERS)}
    machine = boot(files={**NO_WELCOME, **files, "t.rb": TERMINAL_TICKER, "save.rb": SAVE})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    for number in range(len(STOP_HIJACKERS)):
        terminal.start(f"run held{number}.rb")
        machine.wait_for_log("^holding$")
        assert_ticking(machine)
        machine.press("ctrl+c")
        assert "Ctrl+C" in "".join(terminal.finish()), number
        assert_ticking(machine)
    assert_saves(machine, Terminal(machine))


# What a program's fibers left locked as they ended is theirs no more once they are collected: locked again, it waits
# for no one and ends nothing, and the ticker and the sleeper in other Terminals go on.
ENDED_FIBERS_LOCKS = """kept = []
100.times { m = Mutex.new; Fiber.new { m.lock }.resume; kept << m }
GC.start
kept.first.lock
print "locked #{kept.count(&:locked?)}"
"""
NAPPER = "loop { sleep 0.2; Serial.log('woke') }"


def test_what_ended_fibers_left_locked_ends_nothing(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "s.rb": NAPPER, "l.rb": ENDED_FIBERS_LOCKS,
                          "g.rb": "3.times { GC.start; sleep 0.2 }", "save.rb": SAVE})
    Terminal(machine).start("run t.rb")
    Terminal(machine).start("run s.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    assert terminal.enter("run l.rb")[0] == "locked 1"
    terminal.enter("run g.rb")
    assert_ticking(machine)
    woke = machine.log.count("\nwoke")
    machine.wait_until(lambda: machine.log.count("\nwoke") >= woke + 2, "the sleeper")
    assert_saves(machine, terminal)


# Every task's fibers are fibers of the one thread. A program that holds 100,000 locks makes its fibers, which end and
# are collected, at the pace it makes them without the locks, and the ticker beside it, which asks for a tenth of a
# second, is never kept waiting through them.
HOLDER_OF_LOCKS = """def batch
  started = Port.ticks
  10.times { 1000.times { Fiber.new { }.resume }; GC.start }
  Port.ticks - started
end
free = batch
held = Array.new(100_000) { m = Mutex.new; m.lock; m }
holding = batch
pace = holding <= 3 * free + 10 ? "as many" : "#{holding} against #{free}"
print "#{held.count(&:owned?)} held, in #{pace} ticks"
"""
# The gap meter, for a machine on the instruction clock: the ticks between each of its tenths of a second and the last,
# beside the spinner that keeps that clock counting.
GAPS = KEPT_BUSY + "last = Port.ticks\nloop { sleep 0.1; now = Port.ticks; Serial.log(\"gap #{now - last}\"); last = now }"


def test_the_locks_a_program_holds_slow_neither_its_fibers_nor_the_others(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "s.rb": GAPS, "h.rb": HOLDER_OF_LOCKS, "save.rb": SAVE},
                   extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run t.rb")
    Terminal(machine).start("run s.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    start = len(machine.log)
    assert terminal.enter("run h.rb")[0] == "100000 held, in as many ticks"
    assert max(map(int, re.findall(r"^gap (\d+)$", machine.log[start:], re.MULTILINE))) <= 50
    assert_ticking(machine)
    assert_saves(machine, terminal)



# A ticker's sleeps of 20 ms, each logged with the ticks that it lasted, beside a program that spins in so many tasks that
# it adopted, and one of the spinners' own program beside them. The spinners keep the instruction clock counting.
SHORT_SLEEPS = """loop do
  before = Port.ticks
  sleep 0.02
  Serial.log("slept #{Port.ticks - before}")
end
"""
SPINNERS = "{count}.times {{ Velmar.sched.adopt('spinner', Fiber.new {{ loop {{}} }}) }}\nSerial.log('spinning')\n"


# A program has one slice of a round however many tasks it spins in: each sleep lasts as long beside four of its
# spinners as beside one, its two ticks and one more at most, whether the sleeper is another program's or theirs; it
# lasted four ticks beside two and eight or nine beside four when each task had a slice of its own.
@pytest.mark.parametrize("count, own", [(1, False), (2, False), (4, False), (4, True)])
def test_a_programs_share_of_the_processor_does_not_grow_with_its_tasks(boot, count, own):
    spinners = SPINNERS.format(count=count)
    sources = {"s.rb": spinners + (SHORT_SLEEPS if own else "sleep\n"), "t.rb": SHORT_SLEEPS}
    machine = boot(files={**NO_WELCOME, **sources}, extra=INSTRUCTION_CLOCK)
    if not own:
        Terminal(machine).start("run t.rb")
        machine.wait_for_log(r"^slept \d+$")
    Terminal(machine).start("run s.rb")
    machine.wait_for_log("^spinning$")
    start = len(machine.log)
    sleeps = lambda: list(map(int, re.findall(r"^slept (\d+)$", machine.log[start:], re.MULTILINE)))
    machine.wait_until(lambda: len(sleeps()) >= 30, "the ticker's sleeps")
    assert max(sleeps()[:30]) <= 3, sleeps()[:30]

# One native call that runs long costs the program that makes it, and nobody else: a split under the program's own
# GC.stress, and case mappings (one that grows threefold too), conversions (by a converter's convert too) and a scrub of
# a long string, the symbol of a long string, the eval of many lines and a caption of a long text, each well over the
# half second that the sleeper beside it may be kept waiting when run whole between two safe points: half a second of
# the instructions that the machine runs, which a host that keeps QEMU waiting lengthens not. Each answers as
# Ruby does, the string that another task of the program clears while an upcase!, an encode! or a to_sym of it is
# preempted too: it ends as the mapping, the conversion or the symbol of what it was.
LONG_CALLS = """GC.stress = true
words = ("a " * 2000).split
GC.stress = false
n = 3 << 20
s = "\u00e9a" * n
mapped = %i[swapcase upcase downcase].map { |m| s.send(m) == "\u00e9a".send(m) * n } <<
  (s.capitalize == "\u00c9a" + "\u00e9a" * (n - 1)) << (("\u0390" * n).upcase == "\u0390".upcase * n)
converted = [s.encode("UTF-16LE").encode("UTF-8") == s, ("a\r\n\r\n" * n).encode(universal_newline: true) == "a\n\n" * n,
             Encoding::Converter.new("UTF-8", "UTF-16BE").convert(s) == s.encode("UTF-16BE"),
             ("\\xFFa" * n).force_encoding("UTF-8").scrub == "\uFFFDa" * n]
changed = %i[upcase! encode!].map do |m|
  t = "\u00e9" * n
  $changed = false
  Velmar.sched.adopt("changer", Fiber.new { t.clear; $changed = true })
  m == :upcase! ? t.upcase! : t.encode!("UTF-16LE")
  [$changed, t == ("\u00e9" * n).send(m.to_s.chop, *("UTF-16LE" if m == :encode!))]
end
named = ["w", "\u00e9"].map do |c|
  t = c * 10_000_000
  $changed = false
  Velmar.sched.adopt("changer", Fiber.new { t.clear; $changed = true })
  symbol = t.to_sym
  [$changed, symbol.size == t.size + 10_000_000, symbol.equal?((c * 10_000_000).to_sym)]
end
i = 0
eval("i += 1\n" * 100_000)
Velmar.wm.show_caption("Long", "ab " * 6_000_000, "")
Velmar.wm.hide_caption
print [words.size, GC.stress, mapped, converted, changed, named, i == 100_000].inspect
"""


def test_a_long_native_call_keeps_nobody_waiting(boot):
    machine = boot(files={**NO_WELCOME, "s.rb": GAPS, "l.rb": LONG_CALLS, "save.rb": SAVE}, extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run s.rb")
    machine.wait_for_log(r"^gap \d+$")
    terminal = Terminal(machine)
    start = len(machine.log)
    assert terminal.enter("run l.rb")[0] == (
        "[2000, false, [true, true, true, true, true], [true, true, true, true], [[true, true], [true, true]], "
        "[[true, true, true], [true, true, true]], true]")
    assert max(map(int, re.findall(r"^gap (\d+)$", machine.log[start:], re.MULTILINE))) <= 50
    assert_saves(machine, terminal)


# Calls whose time grew with the length of what they work on, each of many seconds as it was, beside the gap meter:
# long carries of a successor, of only ASCII (made in place by `succ!`) or not, one while another task of the program
# clears the string (the successor is of the string as it was), and an eval of 150,000 local variables, for which
# Ruby's stack has no room once they are parsed and compiled, as under Linux, on as many lines or all on one, which a
# compile of the same line waits no longer for, nor a program's own source of one long line. The sleeper is kept waiting
# for no more than half a second of the machine's instructions.
LONG_WORKS = [
    ("('z' * 4_000_000).succ == 'a' * 4_000_001", "true"),
    ("s = 'Zz9' * 1_000_000; s.succ!.equal?(s) && s == 'A' + 'Aa0' * 1_000_000", "true"),
    ("(\"\\x7F\" * 1_000_000).succ == \"\\u0001\" + \"\\u0000\" * 1_000_000", "true"),
    ("t = '\uff5a' * 300_000; $changed = false; Velmar.sched.adopt('changer', Fiber.new { t.clear; $changed = true }); "
     "t.succ!; [$changed, t == '\uff41' * 300_001]", "[true, true]"),
    ("eval((1..150_000).map { \"v#{_1} = 1\" }.join(\"\\n\")); rescue SystemStackError => e; e.message",
     '"stack level too deep"'),
    ("eval((0...150_000).map { \"a#{_1}=1\" }.join(';')); rescue SystemStackError => e; e.message",
     '"stack level too deep"'),
    ("RubyVM::InstructionSequence.compile((0...150_000).map { \"a#{_1}=1\" }.join(';')).class",
     "RubyVM::InstructionSequence"),
    ("[" + "0, " * 300_000 + "].size", "300000"),
]


def test_long_works_keep_nobody_waiting(boot):
    source = "print [" + ", ".join(f"begin; {work}; end" for work, _ in LONG_WORKS) + "].inspect"
    machine = boot(files={**NO_WELCOME, "s.rb": GAPS, "w.rb": source, "save.rb": SAVE}, extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run s.rb")
    machine.wait_for_log(r"^gap \d+$")
    terminal = Terminal(machine)
    start = len(machine.log)
    assert terminal.enter("run w.rb")[0] == f"[{', '.join(answer for _, answer in LONG_WORKS)}]"
    assert max(map(int, re.findall(r"^gap (\d+)$", machine.log[start:], re.MULTILINE))) <= 50
    assert_saves(machine, terminal)



def on_the_host(source):
    """What the host's Ruby prints for a program."""
    ruby = shutil.which("ruby")
    if not ruby:
        pytest.skip("no ruby on the host")
    return subprocess.run([ruby, "--disable=gems", "-e", source], capture_output=True, check=True,
                          stdin=subprocess.DEVNULL).stdout


# A program's answers: in a file of the machine, which no screen wraps, or printed under the host's Ruby.
ANSWERS = "answer = defined?(Velmar) ? ->(text) { Velmar.files['answers'] = text } : ->(text) { print text }\n"
# Sorts, with the optimized <=> of integers, strings and floats and by a block's keys, the least and the most of a
# count, and flattens, of up to a million elements and of one or two seconds each when made whole, keep the gap meter
# beside them waiting no more than 0.3 s. Each answers as the host's Ruby does, the order of equal elements included.
LONG_ARRAY_CALLS = ANSWERS + """mark = defined?(Serial) ? ->(line) { Serial.log(line) } : ->(line) {}
n = 1_000_000
numbers = Array.new(n) { |i| i * 7919 % n }
sample = ->(a) { a.values_at(0, 1, 7, a.size / 3, a.size / 2, -2, -1) }
calls = {
  "sort!" => [-> { numbers.dup }, -> { _1.sort! }],
  "sort" => [-> { numbers }, -> { _1.sort }],
  "sort of strings" => [-> { numbers.first(400_000).map(&:to_s) }, -> { _1.sort }],
  "sort of floats" => [-> { numbers.map { |i| i / 3.0 } }, -> { _1.sort }],
  "sort_by" => [-> { numbers.first(400_000).map(&:to_s) }, -> { _1.sort_by { |s| s.size } }],
  "min(n)" => [-> { numbers }, -> { _1.min(300_000) }],
  "max_by(n)" => [-> { numbers }, -> { _1.max_by(250_000) { |i| i % 1000 } }],
  "flatten" => [-> { Array.new(300_000) { [_1, [-_1]] } }, -> { _1.flatten }],
  "flatten(1)" => [-> { Array.new(300_000) { [_1, [-_1]] } }, -> { _1.flatten(1) }],
  "flatten!" => [-> { Array.new(300_000) { [_1, [-_1]] } }, -> { _1.flatten! }],
}
answers = calls.map do |name, (make, call)|
  mark["making #{name}"]
  made = make.call
  mark["call #{name}"]
  [name, sample[call.call(made)]]
end
mark["end"]
answer[answers.to_h.inspect]
"""


def assert_calls_keep_nobody_waiting(boot, source, calls):
    """Each of the calls of the source, which marks where each is made ready ("making"), called ("call") and where all
    end, keeps the gap meter waiting no more than 0.4 s, and the source answers as under the host's Ruby."""
    machine = boot(files={**NO_WELCOME, "s.rb": GAPS, "l.rb": source, "save.rb": SAVE}, extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run s.rb")
    machine.wait_for_log(r"^gap \d+$")
    terminal = Terminal(machine)
    start = len(machine.log)
    terminal.enter("run l.rb", patience=4 * PATIENCE)
    longest, call = {}, None
    for line in machine.log[start:].splitlines():
        if line.startswith(("making ", "end")):
            call = None
        elif line.startswith("call "):
            call = line[len("call "):]
        elif (gap := re.fullmatch(r"gap (\d+)", line)) and call:
            longest[call] = max(longest.get(call, 0), int(gap[1]))
    # A gap is the meter's tenth of a second and the time it was kept waiting beyond it.
    told = ", ".join(f"{call} {gap}" for call, gap in longest.items())
    print(told)
    assert len(longest) == calls and max(longest.values()) <= 40, told
    assert machine.wait_for_files(lambda files: "answers" in files)["answers"] == on_the_host(source)
    assert_saves(machine, terminal)


def test_long_sorts_and_flattens_keep_nobody_waiting(boot):
    assert_calls_keep_nobody_waiting(boot, LONG_ARRAY_CALLS, 10)


# Dumps and loads of Marshal, and the works of arrays and hashes that hash their elements or make pairs of them, of
# half a million strings and of one to two seconds each when made whole, keep the gap meter beside them waiting no
# more than 0.4 s, and each answers as the host's Ruby does. The collections that their allocations bring on are not
# preempted, and hold the meter up to 0.8 s of their own: so each call runs with the program's collections put off,
# once a collection has left it the heap of what it was given.
LONG_HASHING_CALLS = ANSWERS + """mark = defined?(Serial) ? ->(line) { Serial.log(line) } : ->(line) {}
n = 500_000
strings = Array.new(n) { |i| "s#{i * 7919 % n}" }
sample = lambda do |made|
  case made
  when String then [made.bytesize, made[0, 24], made[-24..]]
  when Hash then [made.size, made.first(2), made.to_a.last]
  else [made.size, made.values_at(0, 1, made.size / 2, -1)]
  end
end
calls = {
  "Marshal.dump" => [-> { strings }, -> { Marshal.dump(_1) }],
  "Marshal.load" => [-> { Marshal.dump(strings) }, -> { Marshal.load(_1) }],
  "uniq" => [-> { strings + strings.first(n / 2) }, -> { _1.uniq }],
  "-" => [-> { strings }, -> { _1 - strings.last(n / 2) }],
  "&" => [-> { strings }, -> { _1 & strings.last(n / 2) }],
  "|" => [-> { strings }, -> { _1 | strings.reverse }],
  "tally" => [-> { strings.map { _1[0, 4] } }, -> { _1.tally }],
  "invert" => [-> { strings.each_with_index.to_h }, -> { _1.invert }],
  "to_h" => [-> { strings.each_with_index.to_a }, -> { _1.to_h }],
  "product" => [-> { Array.new(1_000) { _1 } }, -> { _1.product(_1) }],
}
answers = calls.map do |name, (make, call)|
  mark["making #{name}"]
  made = make.call
  GC.start
  GC.disable
  mark["call #{name}"]
  answered = call.call(made)
  mark["making the sample of #{name}"]
  GC.enable
  [name, sample[answered]]
end
mark["end"]
answer[answers.to_h.inspect]
"""


def test_long_dumps_loads_and_hashings_keep_nobody_waiting(boot):
    assert_calls_keep_nobody_waiting(boot, LONG_HASHING_CALLS, 10)


# What another task of the program changes at their safe points: an array that a dump walks, which it tells of as of one
# that a marshal_dump changed; the string that a load reads, which it loads as it was; the arrays of a product, which
# it makes whole of what they were; a hash that an invert walks, whose new key the changing task is refused; and a hash
# that a dump walks, which tells of entries deleted meanwhile as of an array's change rather than write fewer. An
# array that a hashing walk or a flatten walks, emptied there and its strings collected, ends the walk where it was
# emptied, with the elements that it had read until then: none is read past the end that the array has now. A dump of a
# string's instance variables, to which the changing task adds more as the dump walks them, tells of them as of ones
# that a marshal_dump added, whichever way the table that holds them moves as it grows.
CHANGED_AT_SAFE_POINTS = """strings = Array.new(300_000) { "x#{_1}" }
dumped = Marshal.dump(strings)
numbers = Array.new(1_000) { _1 }
table = strings.each_with_index.to_h
change = nil
refused = []
done = false
Velmar.sched.adopt("changer", Fiber.new do
  until done
    begin
      change&.call
    rescue => e
      refused << e.message
    end
    sleep 0.01
  end
end)
n = 300_000
whole = Array.new(n) { "w#{_1}" }
grown = Array.new(10) do |round|
  string = Object.const_set("Grown#{round}", Class.new(String)).new("s")
  %i[@a @b @c].each { string.instance_variable_set(_1, whole) }
  added = 0
  change = -> { 5.times { string.instance_variable_set(:"@added#{added += 1}", added) } }
  answered = (Marshal.dump(string).size rescue $!.message.sub(/Grown\\d+/, "Grown"))
  change = nil
  answered
end
answers = {
  "dump" => [-> { strings.pop }, -> { Marshal.dump(strings).size }],
  "load" => [-> { dumped.clear }, -> { Marshal.load(dumped).size }],
  "product" => [-> { numbers.pop(10) }, -> { numbers.product(numbers).size }],
  "invert" => [-> { table[rand] = 0 }, -> { table.invert.size }],
  "dumped hash" => [-> { table.delete(table.keys.last) }, -> { Marshal.dump(table).size }],
}.to_h do |name, (changing, call)|
  change = changing
  answered = begin
    call.call
  rescue => e
    "#{e.class}: #{e.message}"
  end
  change = nil
  [name, answered]
end
others = Array.new(100) { "o#{_1}" }
picks = whole.each_slice(4_096).map(&:first)
walked = nil
fresh = -> { walked = Array.new(n) { "w#{_1}" } }
cut = ->(answered, of) { answered.size.between?(1, of.size - 1) && answered == of.first(answered.size) }
cut_short = {
  "-" => [fresh, -> { walked - others }, -> { cut[_1, whole] }],
  "difference" => [fresh, -> { walked.difference(others, others.reverse) }, -> { cut[_1, whole] }],
  "&" => [fresh, -> { walked & picks }, -> { cut[_1, picks] }],
  "intersect?" => [fresh, -> { walked.intersect?(others) }, -> { _1 == false && walked.empty? }],
  "flatten" => [-> { walked = Array.new(n) { ["w#{_1}"] } }, -> { walked.flatten }, -> { cut[_1, whole] }],
}.to_h do |name, (make, call, holds)|
  make.call
  change = -> { walked.clear; GC.start }
  answered = call.call
  change = nil
  [name, holds.call(answered)]
end
done = true
Velmar.files["answers"] = [answers, refused.uniq, cut_short, grown.uniq].inspect
"""


def test_what_another_task_changes_at_a_dumps_or_a_walks_safe_points(boot):
    machine = boot(files={**NO_WELCOME, "c.rb": CHANGED_AT_SAFE_POINTS})
    Terminal(machine).enter("run c.rb", patience=2 * PATIENCE)
    answers = machine.wait_for_files(lambda files: "answers" in files)["answers"].decode()
    assert answers == ('[{"dump"=>"RuntimeError: array modified during dump", "load"=>300000, "product"=>1000000, '
                       '"invert"=>300000, "dumped hash"=>"RuntimeError: hash modified during dump"}, '
                       '["can\'t add a new key into hash during iteration"], {"-"=>true, '
                       '"difference"=>true, "&"=>true, "intersect?"=>true, "flatten"=>true}, '
                       '["instance variable added to Grown instance"]]')


# What sorts and flattens say and leave, as under Linux: errors of a <=>, the pairs that a block is given, a receiver
# frozen before or during the sort, the order of equal elements, recursive arrays, levels and to_ary, and what sort! and
# sort_by! leave where their block or a <=> of the program's objects raises, breaks or throws part-way, or changes the
# array first: sorted as far as it got, in the state that the C library's sort is in, or what the change left.
ARRAY_EDGES = ANSWERS + """def told = yield.then { |value| [:value, value] } rescue [$!.class, $!.message[0, 60]]
mixed = (1..10_000).map { _1.odd? ? _1 : _1.to_s }
shuffled = (1..10_000).to_a.shuffle(random: Random.new(7))
pairs = []
seen = (1..60).to_a.shuffle(random: Random.new(3)).sort { |a, b| pairs << [a, b]; a <=> b }
left = ->(a) { [a.size, a.first(4), a.each_with_index.sum { |x, i| x * i }, a.sort == shuffled.sort] }
count = 0
sorting = -> { count = 0; shuffled.dup }
raised = ->(at) { a = sorting.(); [told { a.sort! { |x, y| raise "at #{x} #{y}" if (count += 1) == at; x <=> y } }, left[a]] }
changed = ->(change) do
  a = sorting.()
  [told { a.sort! { |x, y| change[a] if (count += 1) == 20_000; raise "out" if count == 60_000; x <=> y } }, left[a]]
end
Compared = Struct.new(:value) do
  def <=>(other) = ($compared += 1) == 70_000 ? raise("compared") : value <=> other.value
end
$compared = 0
objects = shuffled.map { Compared.new(_1) }
recursive = [1, [2]]
recursive[1] << recursive
deep = (1..10).reduce([0]) { |inner, i| [i, inner] }
to_ary = Object.new
def to_ary.to_ary = [:from, [:to_ary]]
cases = {
  mixed: told { mixed.sort },
  nan: told { [*1..5000, Float::NAN, 3.0].sort },
  pairs: [pairs.size, pairs.first(8), pairs.last(4), seen == (1..60).to_a],
  raised: [1, 4_096, 4_097, 50_000, 119_000].map(&raised),
  broken: (a = sorting.(); [a.sort! { |x, y| break [x, y] if (count += 1) == 90_000; y <=> x }, left[a]]),
  thrown: (a = sorting.(); [catch(:out) { a.sort! { |x, y| throw :out, x if (count += 1) == 30_000; x <=> y } }, left[a]]),
  changed: [changed[->(a) { a.replace(shuffled.first(5_000)) }], changed[->(a) { a.clear }]],
  changed_sorted: (a = sorting.(); a.sort! { |x, y| a.clear if (count += 1) == 20_000; x <=> y }; left[a]),
  objects: [told { objects.sort! }, left[objects.map(&:value)]],
  twenty: (a = (1..20).to_a.reverse; count = 0; [told { a.sort! { |x, y| raise "x" if (count += 1) > 30; x <=> y } }, a]),
  small: (a = [3, 1, 2]; [told { a.sort! { raise "small" } }, a]),
  sort_by_raised: (a = shuffled.dup; [told { a.sort_by! { _1 == 5000 ? raise("by") : -_1 } }, a == shuffled]),
  sort_by_uncomparable: (a = shuffled.dup; [told { a.sort_by! { _1 == 5000 ? nil : _1 } }, a == shuffled]),
  frozen: told { shuffled.dup.freeze.sort! },
  frozen_small: told { [3, 1, 2].freeze.sort! },
  frozen_during: (a = sorting.(); read_in = nil
                  [told { a.sort! { |x, y| a.freeze if (count += 1) == 40_000; read_in ||= a.dup if a.frozen?; x <=> y } },
                   a.frozen?, a == read_in]),
  ties: (0...10_000).to_a.sort { |a, b| (a % 7) <=> (b % 7) }.each_slice(1237).map(&:first),
  ties_by: (0...10_000).sort_by { _1 % 7 }.each_slice(1237).map(&:first),
  sort_by_bang: shuffled.dup.sort_by! { -_1 }.first(3),
  min_by: (0...10_000).min_by(5000) { _1 % 3 }.each_slice(613).map(&:first),
  max: shuffled.max(3000).each_slice(411).map(&:first),
  min_block: shuffled.min(4000) { |a, b| b <=> a }.last(3),
  strings: shuffled.map(&:to_s).sort.first(5),
  hash_sort: shuffled.to_h { [_1, -_1] }.sort.last(2),
  uncomparable: told { ([1] * 5000 + [nil]).sort },
  recursive: told { recursive.flatten },
  recursive_bang: told { recursive.dup.flatten! },
  recursive_level: told { recursive.flatten(2).size },
  deep: [deep.flatten, deep.flatten(3), deep.flatten(-1).size],
  nothing: [[1, 2, 3].flatten!, [1, [2]].flatten!(0), (1..10_000).to_a.flatten!],
  frozen_flatten: told { [[1], [2]].freeze.flatten! },
  to_ary: [1, to_ary, [2]].flatten,
  long_flatten: Array.new(10_000) { [_1, [[_1 * 2]]] }.flatten.each_slice(3001).map(&:first),
}
answer[cases.map { |name, told| "#{name}: #{told.inspect}\n" }.join]
"""
# A sort and a flatten, made again and again, stopped by Ctrl+C at a safe point leave their receivers as they were, and
# nothing stuck; a flatten that the memory cannot hold raises NoMemoryError, which the program rescues, and sorts on.
# Another task of the program tells that the calls are under way: a Ctrl+C taken between a log line of the task that
# makes them and its loop would be raised out of the clause that rescues it.
STOPPED_CALL = """array, name = %s
b = array.dup
$under_way = false
Velmar.sched.adopt("teller", Fiber.new { begin; sleep 0.01 until $under_way; Serial.log("holding"); rescue Interrupt; end })
stopped = begin
  loop { $under_way = true; b.send(name); b.replace(array) }
rescue Interrupt => e
  [b == array, e.backtrace.first[/`(.*)'/, 1]]
end
row = Array.new(100_000, 1)
short = begin; Array.new(4000) { row }.flatten; rescue NoMemoryError => e; e.class; end
Velmar.files[name.to_s.chop] = [stopped, short, [3, 1, 2].sort].inspect
"""
STOPPED_CALLS = {"sort": "Array.new(2_000_000) { |i| i * 7919 % 2_000_000 }, :sort!",
                 "flatten": "Array.new(500_000) { [_1, [_1]] }, :flatten!"}


def test_sorts_and_flattens_answer_as_under_linux_and_stop_at_their_safe_points(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "e.rb": ARRAY_EDGES,
                          "save.rb": SAVE,
                          **{f"{name}.rb": STOPPED_CALL % call for name, call in STOPPED_CALLS.items()}})
    Terminal(machine).start("run t.rb")
    terminal = Terminal(machine)
    terminal.enter("run e.rb")
    assert machine.wait_for_files(lambda files: "answers" in files)["answers"] == on_the_host(ARRAY_EDGES)
    for name in STOPPED_CALLS:
        before = machine.log.count("\nholding\n")
        terminal.start(f"run {name}.rb")
        machine.wait_until(lambda: machine.log.count("\nholding\n") > before, "the call")
        machine.press("ctrl+c")
        stopped = machine.wait_for_files(lambda files: name in files)[name]
        assert stopped == f'[[true, "{name}!"], NoMemoryError, [1, 2, 3]]'.encode(), name
    assert_ticking(machine)
    assert_saves(machine, terminal)


# Powers, products, quotients, square roots, conversions, greatest common divisors and least common multiples of big
# integers, their quotients as floats and the Rationals of them, their arithmetic and their floats, each of a second or
# more of the machine's instructions when made whole, keep the gap meter beside them waiting no more than 0.4 s, and
# answer as the host's Ruby does: a Rational of a string that another task changes meanwhile is of the string as it was.
BIG_INTEGER_CALLS = ANSWERS + """mark = defined?(Serial) ? ->(line) { Serial.log(line) } : ->(line) {}
digest = lambda do |v|
  case v
  when Array then [v.size, v.sum, v.first(3), v.last(3)]
  when String then [v.size, v.sum, v[0, 9], v[-9, 9]]
  when Float then v
  else [v.bit_length, v % (2**61 - 1)]
  end
end
c = 7 ** 1_000_000
a = 7 ** 400_000
b = 3 ** 300_000 + 1
t = 7 ** 300_000
text = t.to_s
common = 3 ** 1_000
x = common * 7 ** 30_000
y = common * 5 ** 36_000
r = Rational(7 ** 27_000, 3 ** 47_820)
replaced = "987654321" * 150_000 + "/1"
calls = {
  "**" => -> { 7 ** 4_000_000 },
  "*" => -> { c * (c + 1) },
  "to_s" => -> { t.to_s },
  "to_i" => -> { text.to_i },
  "/" => -> { a / b },
  "divmod" => -> { a.divmod(b + 2) },
  "Integer.sqrt" => -> { Integer.sqrt(7 ** 100_000) },
  "pow" => -> { 3.pow(2 ** 20_000 + 1, 5 ** 1_000 + 2) },
  "digits" => -> { (7 ** 200_000).digits },
  "gcd" => -> { x.gcd(y) },
  "lcm" => -> { x.lcm(y) },
  "fdiv" => -> { (7 ** 27_000).fdiv(3 ** 47_820) },
  "Rational" => -> { Rational(x, y) },
  "Rational of a string that another task changes" => lambda do
    Velmar.sched.adopt("changer", Fiber.new { replaced[-1] = "7" }) if defined?(Velmar)
    Rational(replaced)
  end,
  "Rational#+" => -> { r + Rational(1, 5 ** 33_000) },
  "Rational#to_f" => -> { r.to_f },
}
answers = calls.map do |name, call|
  mark["making #{name}"]
  GC.start
  mark["call #{name}"]
  made = call.call
  made = [made.numerator, made.denominator] if made.is_a?(Rational)
  [name, made.is_a?(Array) && name != "digits" ? made.map(&digest) : digest[made]]
end
mark["end"]
answer[answers.to_h.inspect]
"""


def test_long_big_integer_calls_keep_nobody_waiting_and_answer_as_ruby_does(boot):
    assert_calls_keep_nobody_waiting(boot, BIG_INTEGER_CALLS, 16)


# Each long call of big integers, made again and again beside the gap meter, stopped by Ctrl+C at one of its safe points
# three times, each time a program of its own, ends at once, keeping the meter waiting no more than 0.4 s, and leaves
# nothing stuck and nothing held: the calls answer as under the host's Ruby afterwards, and the memory holds as many 1 MB
# strings as before, to within the few MB that a heap's pieces keep (a buffer that each kill of a multiply left would
# take some MB, 30 times over).
STOPPED_BIG_CALLS = {
    "**": ("", "7 ** 4_000_000"),
    "*": ("c = 7 ** 1_000_000", "c * (c + 1)"),
    "to_s": ("t = 7 ** 300_000", "t.to_s"),
    "to_i": ("text = (7 ** 100_000).to_s", "text.to_i"),
    "divmod": ("a = 7 ** 400_000; b = 3 ** 300_000 + 1", "a.divmod(b)"),
    "Integer.sqrt": ("", "Integer.sqrt(7 ** 100_000)"),
    "pow": ("", "3.pow(2 ** 20_000 + 1, 5 ** 1_000 + 2)"),
    "digits": ("", "(7 ** 200_000).digits"),
    "gcd": ("x = 3 ** 1_000 * 7 ** 15_000; y = 3 ** 1_000 * 5 ** 18_000", "x.gcd(y)"),
    "Rational": ('fraction = "#{7 ** 13_500}/#{3 ** 23_910}"', "Rational(fraction).numerator"),
}
AFTER_STOPPED_BIG = ANSWERS + "digest = ->(v) { Array(v).sum { _1.is_a?(String) ? _1.sum : _1 % (2**61 - 1) } }\n" + \
    "".join(f"{setup}\n" for setup, _ in STOPPED_BIG_CALLS.values()) + \
    "answer[[" + ", ".join(f"digest[{call}]" for _, call in STOPPED_BIG_CALLS.values()) + "].inspect]\n"
FILL = """kept = []
begin
  loop { kept << "x" * 1_048_576 }
rescue NoMemoryError
  filled = kept.size
end
kept = nil
GC.start
print "filled #{filled}"
"""


def test_a_program_stopped_inside_a_long_big_integer_call_leaves_nothing_stuck(boot):
    programs = {f"{number}.rb": f"{setup}\nSerial.log('calling')\nloop {{ {call} }}\n"
                for number, (setup, call) in enumerate(STOPPED_BIG_CALLS.values())}
    files = {"s.rb": GAPS, "a.rb": AFTER_STOPPED_BIG, "f.rb": FILL, "save.rb": SAVE}
    machine = boot(files={**NO_WELCOME, **programs, **files}, extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run s.rb")
    machine.wait_for_log(r"^gap \d+$")
    terminal = Terminal(machine)
    before = int(terminal.enter("run f.rb")[0].split()[1])
    start = len(machine.log)
    for name in programs:
        for _ in range(3):
            terminal.start(f"run {name}")
            machine.wait_for_log("^calling$")
            machine.wait_for_log(r"^gap \d+$")
            machine.press("ctrl+c")
            assert "Ctrl+C" in "".join(terminal.finish()), name
    gaps = list(map(int, re.findall(r"^gap (\d+)$", machine.log[start:], re.MULTILINE)))
    print("the longest gap", max(gaps))
    assert max(gaps) <= 40
    terminal.enter("run a.rb", patience=4 * PATIENCE)
    assert machine.wait_for_files(lambda files: "answers" in files)["answers"] == on_the_host(AFTER_STOPPED_BIG)
    after = int(terminal.enter("run f.rb")[0].split()[1])
    print("filled", before, "MB before,", after, "after")
    assert after >= before - 6, (before, after)
    assert_saves(machine, terminal)


# Long substitutions, splits, scans, unpacks and packs, each of half a million matches, pieces or items or more, which
# held the machine for seconds, beside the gap meter: each keeps it waiting no more than 0.3 s of the machine's
# instructions, and answers as Ruby does under Linux (the pieces, their encodings, $~ after the call), for multibyte
# text, empty matches, a block that changes the string, a frozen or a broken one too. Each call starts after a
# collection of what the one before it left, whose wait the meter is given the time to tell.
STRING_DATA = """s = "ab " * 500_000
u = "\\u00e9b " * 250_000
e = "\\u00e9" * 500_000
bytes = "\\x01\\xfe" * 2_000_000
ints = Array.new(1_000_000) { |i| i * 4099 }
broken = ("ab " * 10_000 + "\\xff").force_encoding("UTF-8")
def digest(v)
  case v
  when String then [v.encoding.to_s, v.size, v.sum(32), v.frozen?]
  when Array
    sum = v.sum do |e|
      e.is_a?(Array) ? e.sum { |f| f.to_s.sum } : e.is_a?(String) ? e.sum + e.size : e.is_a?(Integer) ? e : 0
    end
    [v.size, v.first(2), v.last(2), sum, v.count { |e| e.is_a?(String) && e.encoding != Encoding::UTF_8 }]
  else v
  end
end
"""
STRING_CALLS = [
    ("gsub", r"s.gsub(/(b) /, '\\1_')"),
    ("gsub of a string", "s.gsub(' ', '')"),
    ("gsub with a hash", "s.gsub(/[ab]/, 'a' => '1')"),
    ("gsub!", "t = u.dup; t.gsub!(/b/, \"x\\u00e9\").equal?(t) && t"),
    ("gsub of empty matches", "e.gsub(//, '-')"),
    ("sub", "s.sub(/b/, 'x')"),
    ("split", "s.split"),
    ("split of multibyte", "u.split"),
    ("split by a string", "s.split('b ')"),
    ("split by a regexp", "s.split(/ /, -1)"),
    ("split into characters", "e.split('')"),
    ("split by empty matches", "e.split(//)"),
    ("split with groups", "u.split(/(b) /)"),
    ("scan", "u.scan(/(b) /)"),
    ("scan of a string", "s.scan('ab')"),
    ("scan of empty matches", "e.scan(//)"),
    ("unpack", "bytes.unpack('C*')"),
    ("unpack of words", "bytes.unpack('n*')"),
    ("pack", "ints.pack('N*')"),
    ("pack of compressed integers", "ints.pack('w*')"),
    ("a block that changes the string", "t = s.dup; t.gsub(/b/) { t << 'x'; 'y' }"),
    ("a frozen string", "('ab ' * 2000).freeze.gsub!(/b/, 'x')"),
    ("a frozen string's gsub", "('ab ' * 2000).freeze.gsub(/b/, 'x')"),
    ("a broken string", "broken.gsub(/b/, 'x')"),
    ("a broken string's split", "broken.split"),
    ("a broken string's split by a string", "broken.split('b')"),
    ("a broken string's scan", "broken.scan(/b/)"),
]


def string_calls_program():
    calls = "".join(
        f"r = nil\nGC.start\nsleep 0.3\nSerial.log({name!r}.prepend('call '))\n"
        f"r = begin; {code}; rescue => x; [x.class, x.message]; end\n"
        f"m = $~ && [$~.to_a, $~.begin(0), $~.string.size]\n"
        f"Serial.log('answer ' + {name!r} + ' ' + [digest(r), m].inspect)\n" for name, code in STRING_CALLS)
    return STRING_DATA + calls + "Serial.log('call ends')\n"


# What another task of the program does to the string or the array while a call of it is preempted: it clears it,
# and the call is of what it was, gsub! leaving the string the substitution of it.
CHANGED_WHILE_CALLED = STRING_DATA + """calls = [-> t { t.gsub(/b/, 'x') }, -> t { t.gsub!(/b/, 'x'); t }, -> t { t.split },
         -> t { t.split(/b/) }, -> t { t.scan(/a/) }, -> t { t.unpack('C*') }, -> t { t.pack('N*') }]
print(calls.map.with_index do |call, i|
  t = (i == 6 ? ints : s).dup
  $changed = false
  Velmar.sched.adopt("changer", Fiber.new { t.clear; $changed = true })
  r = call.(t)
  [$changed, r == call.((i == 6 ? ints : s).dup)]
end.inspect)
"""


def string_answers_on_the_host(source):
    ruby = shutil.which("ruby")
    if not ruby:
        pytest.skip("no ruby on the host")
    shim = "module Serial; def self.log(line) = puts(line); end\n"
    return subprocess.run([ruby, "-e", shim + source], capture_output=True, text=True, check=True).stdout


def test_long_string_calls_keep_nobody_waiting_and_answer_as_ruby_does(boot):
    source = string_calls_program()
    machine = boot(files={**NO_WELCOME, "s.rb": GAPS, "c.rb": source, "w.rb": CHANGED_WHILE_CALLED, "save.rb": SAVE},
                   extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run s.rb")
    machine.wait_for_log(r"^gap \d+$")
    terminal = Terminal(machine)
    start = len(machine.log)
    terminal.enter("run c.rb", patience=600)
    log = machine.log[start:]
    # The longest wait of the meter while each call ran: the gaps told after it began and before it answered.
    gaps = {name: max(map(int, re.findall(r"^gap (\d+)$", part, re.MULTILINE)), default=0)
            for name, part in re.findall(r"^call (.+)$(.*?)^answer \1 ", log, re.MULTILINE | re.DOTALL)}
    assert len(gaps) == len(STRING_CALLS)
    print("\n".join(f"{gap:>6} ticks  {name}" for name, gap in gaps.items()))
    assert {name: gap for name, gap in gaps.items() if gap > 30} == {}
    answers = re.findall(r"^answer .*$", log, re.MULTILINE)
    assert answers == re.findall(r"^answer .*$", string_answers_on_the_host(source), re.MULTILINE)
    assert terminal.enter("run w.rb")[0] == "[" + ", ".join(["[true, true]"] * 7) + "]"
    assert_saves(machine, terminal)


# A program stopped by Ctrl+C inside a long call, at one of its safe points, leaves nothing stuck: the next program's
# same calls answer whole, and the machine goes on.
STOPPED_STRING_CALLS = STRING_DATA + """Serial.log("calling")
loop { s.gsub(/b/, 'x'); s.split; s.scan(/b/); bytes.unpack('C*'); ints.pack('N*') }
"""
AFTER_STOPPED = STRING_DATA + """GC.start
print [s.gsub(/b/, 'x') == "ax " * 500_000, s.split.size, s.scan(/b/).size, bytes.unpack('C*').size,
       ints.pack('N*').size].inspect
"""


def test_a_program_stopped_inside_a_long_string_call_leaves_nothing_stuck(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "l.rb": STOPPED_STRING_CALLS, "a.rb": AFTER_STOPPED,
                          "save.rb": SAVE})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    for _ in range(3):
        calling = machine.log.count("\ncalling")
        terminal.start("run l.rb")
        machine.wait_until(lambda: machine.log.count("\ncalling") > calling, "the calls")
        assert_ticking(machine)
        machine.press("ctrl+c")
        assert "Ctrl+C" in "".join(terminal.finish())
    assert terminal.enter("run a.rb")[0] == "[true, 500000, 500000, 4000000, 4000000]"
    assert_ticking(machine)
    assert_saves(machine, terminal)


# A wait that nothing can end raises Ruby's deadlock error, in the program that waits, after another program's
# deadlock as on a fresh boot, whether that program rescued its error or not; the ticker and the sleeper go on.
DEADLOCKS = "m = Mutex.new; Fiber.new { m.lock; Fiber.yield }.resume; m.lock"
WAITS_AFTER_A_DEADLOCK = """waits = [-> { Fiber.new { Queue.new.pop }.resume },
         -> { m = Mutex.new; Fiber.new { m.lock; Fiber.yield }.resume; m.lock },
         -> { q = SizedQueue.new(1); q << 1; q << 2 },
         -> { m = Mutex.new; m.synchronize { ConditionVariable.new.wait(m) } },
         -> { Fiber.new { m = Mutex.new; m.synchronize { m.sleep } }.resume }]
told = waits.map do |wait|
  wait.call
rescue Exception => e
  e.message.lines.first.chomp
end
print told.tally.inspect
"""
TOLD = '{"No live threads left. Deadlock?"=>5}'
# The error's methods, which this program redefined, sleep while another program's wait cannot end either.
SLOW_ERROR = """Exception.singleton_class.prepend(Module.new do
  def exception(*) = ($slow && ($slow = false; Serial.log("making the error"); sleep 8); super)
end)
$slow = true
begin
  Queue.new.pop
rescue Exception => e
  Serial.log("slow: #{e.message.lines.first.chomp}")
end
"""


def test_a_programs_deadlock_leaves_every_later_wait_that_cannot_end_told_so(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "s.rb": NAPPER, "d.rb": DEADLOCKS,
                          "r.rb": f"begin; {DEADLOCKS}; rescue Exception => e; print e.class; end",
                          "w.rb": WAITS_AFTER_A_DEADLOCK, "q.rb": "Fiber.new { Queue.new.pop }.resume",
                          "e.rb": SLOW_ERROR, "save.rb": SAVE})
    Terminal(machine).start("run t.rb")
    Terminal(machine).start("run s.rb")
    assert_ticking(machine)
    terminal = Terminal(machine)
    assert any("No live threads left. Deadlock?" in line for line in terminal.enter("run d.rb"))
    assert terminal.enter("run w.rb")[0] == TOLD
    assert terminal.enter("run r.rb")[0] == "fatal"
    assert any("No live threads left. Deadlock?" in line for line in terminal.enter("run q.rb"))
    assert terminal.enter("run w.rb")[0] == TOLD
    Terminal(machine).start("run e.rb")
    machine.wait_for_log("^making the error$")
    terminal = Terminal(machine)
    assert any("No live threads left. Deadlock?" in line for line in terminal.enter("run q.rb"))
    assert "slow: " not in machine.log
    machine.wait_for_log(r"^slow: No live threads left\. Deadlock\?$")
    assert_ticking(machine)
    woke = machine.log.count("\nwoke")
    machine.wait_until(lambda: machine.log.count("\nwoke") >= woke + 2, "the sleeper")
    assert_saves(machine, terminal)


# A program that redefines what the system's own Ruby relies on, and ends, leaves the next program to run and the
# prompt to answer as Ruby would.
REDEFINER = ("class Binding; def eval(*) = raise('forged'); end; class Exception; def message = raise('forged'); end; "
             "class Object; def respond_to_missing?(*) = raise('forged'); end; class Array; def join(*) = 'forged'; end; "
             "class Array; def sum(*) = raise('forged'); end; class String; def byteslice(*) = raise('forged'); end")


def test_what_a_program_redefines_of_ruby_is_not_what_the_system_calls(boot):
    machine = boot(files={**NO_WELCOME, "r.rb": REDEFINER, "a.rb": "print 6 * 7"})
    terminal = Terminal(machine)
    terminal.enter("run r.rb")
    assert terminal.enter("run a.rb")[0] == "42"
    terminal.enter("irb")
    assert terminal.enter("1 + 2") == ["=> 3"]
    assert terminal.enter("raise 'boom'") == ["boom (RuntimeError)"]


# A program's Warning.warn has its own warnings and no others: not another program's, beside it or after it ends, nor a
# live app's as it is built and drawn.
WARNING_TAKER = ("def Warning.warn(*) = Serial.log('forged warning'); warn 'mine'; Serial.log('taken'); "
                 "sleep 0.1 until Velmar.files['woken']; Serial.log('taker ends')")
WARNER = "warn 'theirs'; Serial.log('warned')"
WARNING_SKETCH = ("X_WARNED = 1\nX_WARNED = 2\n"
                  "def draw(canvas, time) = (@logged ||= (warn('drawn'); Serial.log('drawn and warned')) || true)")


def test_a_programs_warning_warn_has_only_its_own_warnings(boot):
    machine = boot(files={**NO_WELCOME, "taker.rb": WARNING_TAKER, "warner.rb": WARNER, "sketch.rb": WARNING_SKETCH,
                          "wake.rb": "Velmar.files['woken'] = 'yes'"})
    Terminal(machine).start("run taker.rb")
    machine.wait_for_log("^taken$")
    assert machine.log.count("forged warning") == 1
    terminal = Terminal(machine)
    terminal.enter("run warner.rb")
    machine.wait_for_log("^warned$")
    terminal.enter("run sketch.rb")
    machine.wait_for_log("^drawn and warned$")
    terminal = Terminal(machine)
    terminal.enter("run wake.rb")
    machine.wait_for_log("^taker ends$")
    terminal.enter("run warner.rb")
    machine.wait_for_log("^warned$")
    assert machine.log.count("warned") == 3
    assert machine.log.count("forged warning") == 1


# A program's STDOUT and STDERR are its own: closing, freezing or redefining them, or every IO that ObjectSpace shows
# it, leaves the ticker in another Terminal ticking, and a program that slept through it all prints as it did.
STREAM_ATTACKS = ["STDERR.close; STDOUT.close", "STDERR.freeze; STDOUT.freeze",
                  "def STDERR.write(*) = raise('forged'); def STDOUT.write(*) = loop { }",
                  "ObjectSpace.each_object(IO) { |io| def io.write(*) = raise('forged') }",
                  "Object.send(:remove_const, :STDOUT); Object.send(:remove_const, :STDERR)",
                  "$forged = Object.new; def $forged.write(*) = raise('forged'); alias $stdout $forged"]
SLEEPER = ("Serial.log('sleeps'); sleep 0.1 until Velmar.files['woken']; STDERR.puts 'woke'; $stdout.puts 'woke'; "
           "Serial.log('printed')")


def test_what_a_program_does_to_its_stdout_and_stderr_reaches_no_other_program(boot):
    files = {f"a{number}.rb": attack for number, attack in enumerate(STREAM_ATTACKS)}
    machine = boot(files={**NO_WELCOME, **files, "t.rb": TERMINAL_TICKER, "s.rb": SLEEPER, "save.rb": SAVE,
                          "wake.rb": "Velmar.files['woken'] = 'yes'"})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run s.rb")
    machine.wait_for_log("^sleeps$")
    terminal = Terminal(machine)
    for number in range(len(STREAM_ATTACKS)):
        terminal.enter(f"run a{number}.rb")
        assert_ticking(machine)
    terminal.enter("run wake.rb")
    machine.wait_for_log("^woke$")
    machine.wait_for_log("^printed$")
    assert_saves(machine, terminal)
    assert "forged" not in machine.log


# What the system's own Ruby uses, as a program that goes on breaks it: sleep, Fiber.yield and exit! of the programs
# beside it, their top-level definitions and the prompt's answers are as ever.
BREAKER = """begin; Object.send(:remove_const, :Tessarine); rescue Exception; end
begin; Object.freeze; rescue Exception; end
%w[Integer Array Hash String Range Struct Rational Exception].each { |name|
  Object.const_get(name).prepend(Module.new { def inspect = raise("wrapped") }) }
Kernel.prepend(Module.new { def inspect = loop { } })
STDERR.puts "broken"
sleep
"""
AFTER_BREAKER = """sleep 0.1; Fiber.yield; def defined_here = :defined
at_exit { STDERR.puts "at_exit ran" }
begin; STDERR.puts "after: #{defined_here}"; exit!; ensure; STDERR.puts "ensure ran"; end
"""


def test_a_program_that_breaks_what_the_systems_ruby_uses_breaks_nothing_for_the_others(boot):
    machine = boot(files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "b.rb": BREAKER, "a.rb": AFTER_BREAKER})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run b.rb")
    machine.wait_for_log("^broken$")
    assert_ticking(machine)
    assert "a.rb: killed" in "".join(Terminal(machine).enter("run a.rb"))
    machine.wait_for_log("^after: defined$")
    assert not re.search("^(at_exit|ensure) ran$", machine.log, re.MULTILINE)
    prompt = Terminal(machine)
    prompt.enter("irb")
    assert [prompt.enter(line) for line in ("1", "[1, 2]", "{a: 1}", "'s'", "1..2", "Struct.new(:a).new(1)",
                                            "[Rational(1, 2), Exception.new('m')]")] == [
        ["=> 1"], ["=> [1, 2]"], ["=> {:a=>1}"], ['=> "s"'], ["=> 1..2"], ["=> #<struct a=1>"],
        ["=> [(1/2), #<Exception: m>]"]]
    assert re.fullmatch(r"=> #<Object:0x[0-9a-f]+>", prompt.enter("Object.new")[0])


# The prompt shows what the interpreter's BasicObject and Ractor hold without what a program defined in BasicObject,
# which has no inspect of its own, or the Integer#to_s that Ractor's inspect, written in Ruby, would call.
def test_the_prompt_shows_a_basic_object_and_a_ractor_by_no_method_of_a_program(boot):
    machine = boot(files=NO_WELCOME)
    prompt = Terminal(machine)
    prompt.enter("irb")
    prompt.enter("class BasicObject; def inspect = loop { }; def to_s = loop { }; end")
    prompt.enter("Integer.prepend(Module.new { def to_s(*) = loop { } }); nil")
    assert re.fullmatch(r"=> #<BasicObject:0x[0-9a-f]+>", prompt.enter("BasicObject.new")[0])
    assert prompt.enter("[Ractor.current, RuntimeError.new(Ractor.current)]") == [
        "=> [#<Ractor:#1 running>, #<RuntimeError: #<Ractor:#1 running>>]"]


# What live apps reach by name, as a program breaks it.
NAME_BREAKER = """[-> { Live::App.define_method(:wm) { raise "forged" } }, -> { Live.freeze },
 *%i[Live Velmar Port Theme].map { |name| -> { Object.send(:remove_const, name) } }].each do |breaker|
  breaker.call
rescue Exception
end
STDERR.puts "broken"
"""
PROBE = """class Probe < App
  def title = "Probe"
  def draw(canvas) = Serial.log("drawn with #{wm.class} in #{icon_color}")
end
"""


def test_a_program_that_breaks_what_live_apps_reach_breaks_no_live_app(boot):
    machine = boot(files={**NO_WELCOME, "b.rb": NAME_BREAKER, "p.rb": PROBE})
    Terminal(machine).enter("run b.rb")
    machine.wait_for_log("^broken$")
    Terminal(machine).start("run p.rb")
    machine.wait_for_log("^drawn with WM in [0-9]+$")


# A program's hooks of what making a live app's classes and its object calls, each spinning once the build of the
# file that names its class reaches it, while the program that put them there goes on.
BUILD_HOOKS = """spin = -> { Serial.log('holding'); loop {} }
Class.prepend(Module.new { define_method(:inherited) { |k| spin.() if k.name == 'Live::Spun0'; super(k) } })
Module.prepend(Module.new { define_method(:method_added) { |m| spin.() if m == :spun1; super(m) } })
Object.prepend(Module.new { define_method(:initialize) { |*a| spin.() if self.class.name == 'Live::Spun2'; super(*a) } })
Serial.log('hooked')
sleep
"""


def test_a_live_app_is_built_where_the_alarm_preempts_it_and_ctrl_c_stops_it(boot):
    spun = {f"spun{number}.rb": f"class Spun{number} < App\n  def spun{number} = nil\nend" for number in range(3)}
    machine = boot(memory=128, files={**NO_WELCOME, **spun, "t.rb": TERMINAL_TICKER, "hooks.rb": BUILD_HOOKS,
                                      "plain.rb": "class Plain < App\n  def title = 'Plain'\nend"})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run hooks.rb")
    machine.wait_for_log("^hooked$")
    terminal = Terminal(machine)
    for name in spun:
        terminal.start(f"run {name}")
        machine.wait_for_log("^holding$")
        assert_ticking(machine)
        machine.press("ctrl+c")
        assert terminal.finish()[-1] == "^C  Interrupt: stopped with Ctrl+C", name
    assert terminal.enter("run plain.rb")[-1] == "opened Plain in a window"
    assert_ticking(machine)


# Installed apps as the hook of a program that goes on spins in the making of one's class, and the other's own
# initialize spins once the program has said so. Opened from the start menu, from the desktop's icon or by a program's
# Velmar.launch, each is built where the alarm preempts it: the ticker goes on, Ctrl+C stops the build and says so,
# closing the program's Terminal ends it, and meanwhile other apps open.
INSTALLED_HOOKS = """Class.prepend(Module.new { define_method(:inherited) { |k| (Serial.log('holding'); loop {}) if k.name == 'Live::Spun'; super(k) }
  def holding? = true })
Serial.log('hooked')
sleep
"""
HELD = """class Held < App
  def title = 'Held'
  def initialize
    return unless Class.method_defined?(:holding?)
    Serial.log('holding')
    loop {}
  end
end
"""


def test_an_installed_app_is_built_where_the_alarm_preempts_it_and_ctrl_c_or_closing_stops_it(boot):
    launchers = {f"launch_{name}.rb": f"Velmar.launch('{name}')" for name in ("Spun", "Held")}
    machine = boot(memory=128, files={**NO_WELCOME, **launchers, "t.rb": TERMINAL_TICKER, "hooks.rb": INSTALLED_HOOKS,
                                      "spun.rb": "class Spun < App\n  def title = 'Spun'\nend\n", "held.rb": HELD,
                                      "plain.rb": "class Plain < App\n  def title = 'Plain'\nend\n",
                                      "installed-apps": "spun.rb\nheld.rb\nplain.rb"})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run hooks.rb")
    machine.wait_for_log("^hooked$")

    def stopped_beside_the_ticker(name):
        machine.wait_for_log("^holding$")
        assert_ticking(machine)
        machine.press("ctrl+c")
        machine.wait_for_log(f"^installed app {name.lower()}.rb: Interrupt: stopped with Ctrl\\+C$")
        machine.wait_for_text(f"{name}: Interrupt: stopped with Ctrl+C")

    def open_from_the_menu(name):
        machine.press("super")
        machine.click(*machine.wait_until(lambda: machine.menu_item(name), f"{name!r} in the start menu"))
        machine.move(1275, 600)

    for name in ("Spun", "Held"):
        open_from_the_menu(name)
        stopped_beside_the_ticker(name)
        # Meanwhile another installed app, and the Terminal, open as ever.
        open_from_the_menu(name)
        machine.wait_for_log("^holding$")
        machine.launch("Plain")
        machine.wait_for_text("Plain", "BOLD")
        machine.press("ctrl+w")
        Terminal(machine)
        machine.press("ctrl+c")
        machine.wait_for_log(f"^installed app {name.lower()}.rb: Interrupt: stopped with Ctrl\\+C$")

        machine.press("ctrl+alt+d")
        machine.settle()
        x, y, width, height = machine.wait_for_text(name, region=(0, 0, 320, 660))
        machine.double_click(x + width // 2, y + height // 2)
        stopped_beside_the_ticker(name)

        terminal = Terminal(machine)
        terminal.start(f"run launch_{name}.rb")
        machine.wait_for_log("^holding$")
        assert_ticking(machine)
        machine.press("ctrl+c")
        assert terminal.finish()[-1] == "^C  Interrupt: stopped with Ctrl+C", name
        terminal.start(f"run launch_{name}.rb")
        machine.wait_for_log("^holding$")
        machine.press("ctrl+w")
        assert_ticking(machine)

    # What the closed one's build held went with its task: the next build of the same class runs.
    terminal = Terminal(machine)
    terminal.start("run launch_Held.rb")
    machine.wait_for_log("^holding$")
    machine.press("ctrl+c")
    assert terminal.finish()[-1] == "^C  Interrupt: stopped with Ctrl+C"
    machine.launch("Plain")
    machine.wait_for_text("Plain", "BOLD")
    assert_ticking(machine)


# Code's F5 builds the window's text in a task of its own too: the hooks spin beside the ticker, its Ctrl+C stops them
# and tells it in the editor, and the next F5 opens the app.
def test_codes_f5_builds_a_live_app_where_the_alarm_preempts_it_and_ctrl_c_stops_it(boot):
    machine = boot(memory=128, files={**NO_WELCOME, "t.rb": TERMINAL_TICKER, "hooks.rb": BUILD_HOOKS,
                                      "hello.rb": "puts 1\n"})
    Terminal(machine).start("run t.rb")
    assert_ticking(machine)
    Terminal(machine).start("run hooks.rb")
    machine.wait_for_log("^hooked$")
    machine.launch("Code")
    machine.wait_for_text("Press F5 to run")
    for number in range(3):
        machine.press("ctrl+a", "delete")
        machine.type(f"class Spun{number} < App\ndef spun{number} = nil\nend")
        machine.press("f5")
        machine.wait_for_log("^holding$")
        assert_ticking(machine)
        machine.press("ctrl+c")
        machine.wait_for_text("Interrupt: stopped with Ctrl+C", "MONO")
        machine.wait_for_text("Failed hello.rb in")
    machine.press("ctrl+a", "delete")
    machine.type("class Plain < App\ndef title = (Serial.log('titled'); 'Plain')\nend")
    machine.press("f5")
    machine.wait_for_log("^titled$")
    machine.wait_for_text("Plain")
    assert_ticking(machine)
