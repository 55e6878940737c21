"""The terminal in the booted system, read off the screen."""

import re

from terminal import Terminal

INTERRUPT = "Interrupt: stopped with Ctrl+C"
APP = b"class Mine < App\n  def title = 'My Window'\nend\n"


def test_shell_commands(boot):
    machine = boot(files={"six.rb": b"puts 'hi'\n6 * 7", "mine.rb": APP})
    terminal = Terminal(machine)
    for line, expected in [
        ("help", r".*  reboot +restart the machine\nTab completes .*"),
        ("echo a   b", "a b"),
        ("write a one two", ""),
        ("cp a b", ""),
        ("mv b c", ""),
        ("rm a", ""),
        ("ls", r" +7  c\n.*  mine.rb\n.*  six.rb"),
        ("cat c", "one two"),
        (r"grep ^o\w+\s", "c: one two"),
        ("grep [", r"RegexpError: .*"),
        ("run six.rb", r"hi\n=> 42\nran six.rb in \d+ ms"),
        ("install mine.rb", "Installed mine.rb: .*"),
        ("uninstall mine.rb", r".*mine\.rb.*"),
        ("examples", r".*orbits\.rb.*"),
        ("kill 1", ""),
        ("ps", r"  1  desktop +\d+ runs\n.*"),
        ("lspci", r"00:00.0  8086:1237 .*"),
        ("date", r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"),
        ("fib 20", "6765"),
        ("raise", "ArgumentError: raised in ring 0"),
        ("churn", "allocated 765 MB"),
        ("mem", r"\d+ MB RAM, \d+ KB in use, \d+ page faults, GC ran [1-9]\d* times"),
        ("nothing", "nothing: command not found"),
        ("history", r"   1  help\n.*  24  history"),
    ]:
        assert re.fullmatch(expected, "\n".join(terminal.enter(line)), re.DOTALL), line

    terminal.start("spawn")
    terminal.wait_for(r"^started pid \d+\n\[primes\] the 2000th prime is 17389$")
    machine.type("clear\n")
    machine.wait_for_no_text("started pid", "MONO")

    machine.type("ca\tsi\t\n")
    terminal.wait_for(r"^ruby> cat six.rb\nputs 'hi'")
    machine.press("up", "up")
    terminal.wait_for(r"^ruby> clear$")
    machine.press("esc")

    machine.type("edit six.rb\n")
    machine.wait_for_text("Code — six.rb")
    machine.press("ctrl+w")
    machine.type("open Nothing\n")
    machine.wait_for_text("No app called Nothing")
    machine.type("write last words\nreboot\n")
    machine.wait_for_log("kernel: boot info")
    assert machine.wait_for_desktop().files()["last"] == b"words"


def test_ctrl_c_ends_commands_that_hold_up_the_desktop(boot):
    machine = boot(files={"as": b"a" * 60 + b"!"})
    terminal = Terminal(machine)
    for line in ["fib 92", "grep ^(a|aa)+$"]:
        machine.press("ctrl+l")
        machine.type(line + "\n")
        machine.wait_for_text("A program is running. Ctrl+C stops it.")
        machine.press("ctrl+c")
        terminal.wait_for(re.escape(f"ruby> {line}\n{INTERRUPT}"))
        machine.wait_for_no_text("A program is running.")


def test_irb(boot):
    machine = boot()
    terminal = Terminal(machine)
    terminal.enter("irb")
    machine.wait_for_text("Terminal — irb")
    assert terminal.enter("x = [1,") == []
    assert terminal.lines()[-1] == "ts*"
    assert terminal.enter("2].sum") == ["=> 3"]
    assert terminal.enter("x / 0") == ["divided by 0 (ZeroDivisionError)"]
    assert terminal.enter("$made = x") == ["=> 3"]

    terminal.start("puts :looping; loop {}")
    terminal.wait_for("^looping$")
    machine.press("ctrl+c")
    assert terminal.finish() == ["looping", f"^C  {INTERRUPT}"]
    assert terminal.enter("[x, $made]") == ["=> [3, 3]"]

    terminal.start("spawn('late') { pause 0.1; puts x + 1; raise 'over' }")
    terminal.wait_for(r"^4\n\[late\] RuntimeError: over$")
    assert any(" irb " in line for line in terminal.enter("ps"))

    assert terminal.enter("line = Velmar.sched.tasks.last.pid; spawn { kill line }; loop {}") == [
        "The line was killed. This is a new session: its local variables and globals are gone."]
    assert terminal.enter("[defined?(x), defined?($made), files.names.include?('motd')]") == ["=> [nil, nil, true]"]
    assert terminal.enter("exit") == []
    assert terminal.lines()[-1] == "ruby>"


def test_two_terminals_run_at_once(boot):
    machine = boot(files={
        "left.rb": b"Velmar.launch('Terminal'); sleep 0.05 until $right; $left = true; puts 'left is through'",
        "right.rb": b"$right = true; nil until $left; puts 'right is through'",
    })
    first = Terminal(machine)
    first.start("run left.rb")
    machine.wait_for_text("Type help, or irb", "MONO")
    machine.type("run right.rb\n")
    machine.wait_for_text("ran right.rb in", "MONO")
    machine.wait_until(lambda: len(machine.find_text("is through", "MONO")) == 2, "a line in each terminal")
    machine.press("ctrl+w")
    machine.wait_for_no_text("right is through", "MONO")
    assert first.finish()[:2] == ["left is through", "=> nil"]
