"""A program whose file has __END__ reads what follows it through DATA, as a script does under Linux."""

import re
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from terminal import Terminal

NO_WELCOME = {"settings": "welcome=no\n"}
SHOW = "def show(*values) = $stderr.puts(values.map(&:inspect).join(' '))\n"

# Programs that write to their standard error what DATA answers them, each the same under the host's Ruby run as
# `ruby NAME` and in a Terminal as `run NAME`.
PROGRAMS = {
    # What DATA is, where it stands, and each way of reading it, from just past __END__ and again from the start of the
    # file, which holds the whole source; then closed.
    "reads.rb": SHOW + """show DATA.class, DATA.is_a?(IO), DATA.path == __FILE__, DATA.inspect, DATA.pos, DATA.lineno, DATA.eof?
show DATA.external_encoding, DATA.internal_encoding, DATA.sync, DATA.binmode?, DATA.size, DATA.stat.file?
show DATA.gets, DATA.lineno, $., DATA.pos, DATA.readline(chomp: true), DATA.getc, DATA.ungetc("y"), DATA.readchar
show DATA.each_line.to_a, DATA.eof?, DATA.read, DATA.read(3), DATA.gets, DATA.pos
DATA.rewind
show DATA.pos, DATA.lineno, DATA.gets, DATA.readlines.size, DATA.eof?
DATA.pos = DATA.size - 8
show DATA.read, DATA.seek(-4, IO::SEEK_END), DATA.read, DATA.pread(4, 0), IO.select([DATA], nil, nil, 0)[0].size
copy = DATA.dup
DATA.seek(-9, IO::SEEK_END)
show copy.gets, DATA.gets, copy.fileno == DATA.fileno, copy.close
DATA.close
show DATA.closed?, DATA.inspect, (DATA.read rescue $!), (DATA.gets rescue $!), DATA.close
__END__
first line
second line
é and xyz
""",
    # __END__ with no line after it, and with the line ending in a carriage return too.
    "bare.rb": SHOW + "show DATA.read, DATA.pos == DATA.size, DATA.lineno, DATA.eof?\n__END__",
    "crlf.rb": (SHOW + "show DATA.read, DATA.lineno\n__END__\nx\n").replace("\n", "\r\n"),
    # Only the __END__ that ends the code is the end: not one inside a heredoc, a string or a comment's block, nor one
    # that does not stand alone on its line; and the blocks of the exit still read DATA.
    "inside.rb": SHOW + """text = <<~EOS
  before
__END__
EOS
quoted = "a
__END__
b"
=begin
__END__
=end
 __END__ = 1 rescue nil
at_exit { show DATA.eof?, DATA.read }
show text, quoted, DATA.gets, DATA.lineno
__END__
the data
__END__
still data
""",
    # The data is read in the encoding that the source is in.
    "encoded.rb": "# encoding: ascii-8bit\n" + SHOW + "show DATA.external_encoding, DATA.read\n__END__\n\u00e9\n",
    # A program without it has no DATA; one that removes its DATA has none from then on, whatever it kept of it.
    "none.rb": SHOW + "show defined?(DATA), Object.const_defined?(:DATA), begin; DATA; rescue NameError => e; e.name; end\n",
    # DATA is as the parser left it once it had read the code through it, in pieces of 8 KB: what it read past __END__
    # is in its buffer, so a read of its descriptor begins after that piece.
    "large.rb": SHOW + "# " + "c" * 9000 + """
show (DATA.sysread(1) rescue $!), IO.new(DATA.fileno, autoclose: false).read.size, DATA.gets, DATA.pos
show DATA.sysread(2), IO.new(DATA.fileno, autoclose: false).read.size, DATA.read.size
__END__
""" + "d\n" * 5000,
    # An IO that a program left on its DATA's descriptor closes nothing of the next program's when it is collected.
    "stale.rb": SHOW + "kept = IO.new(DATA.fileno)\nshow kept.read\n__END__\nstale\n",
    "fresh.rb": SHOW + "GC.start\nshow DATA.read\n__END__\nfresh\n",
    # DATA opens as Ruby opens every file, and as a file is always ready; once its descriptor is closed through another
    # IO, every call on it fails at once, while a copy reads on.
    "closed.rb": SHOW + """show DATA.close_on_exec?, DATA.dup.close_on_exec?, IO.select([DATA], [DATA], nil, 0).map(&:size)
copy = DATA.dup
IO.for_fd(DATA.fileno).close
calls = [-> { DATA.read(1) }, -> { DATA.sysread(1) }, -> { DATA.pread(1, 0) }, -> { DATA.stat.size },
         -> { IO.select([DATA], nil, nil, 0) }, -> { DATA.close }]
show DATA.closed?, *calls.map { |call| call.call rescue $!.class }, copy.read
__END__
data
""",
    # DATA is open for reading only, as the file was; a copy of it, or the program's standard input, may be re-pointed
    # at another, whose place it then shares, as Linux's dup2 re-points a descriptor; and the standard input put back.
    "repointed.rb": SHOW + """show DATA.fcntl(3) & 3, DATA.dup.fcntl(3) & 3
copy = DATA.dup
other = DATA.dup
copy.gets
other.reopen(copy)
show other.gets, copy.gets, other.fileno == copy.fileno, other.pos, copy.pos
DATA.reopen(other)
show DATA.gets, DATA.lineno, other.gets, DATA.reopen(DATA).gets, DATA.closed?
saved = STDIN.dup
STDIN.reopen(DATA)
show STDIN.gets, DATA.gets, STDIN.fileno, STDIN.close_on_exec?, STDIN.stat.file?, STDIN.dup.gets, STDIN.eof?
STDIN.reopen(saved)
show STDIN.read, STDIN.fileno, STDIN.stat.file?, DATA.closed?
__END__
one
two
three
four
five
six
seven
eight
""",
    "reassigned.rb": SHOW + "data = DATA\nDATA = 1\nsleep 0.05\nshow DATA, data.read\n__END__\nkept\n",
    "removed.rb": SHOW + """data = DATA
Object.send(:remove_const, :DATA)
sleep 0.05
show defined?(DATA), data.read
__END__
kept
""",
}


def on_the_host(name, source):
    """What the host's Ruby writes to standard error for the file run by its name, in a folder of its own."""
    ruby = shutil.which("ruby")
    if not ruby:
        pytest.skip("no ruby on the host")
    with tempfile.TemporaryDirectory() as folder:
        Path(folder, name).write_bytes(source.encode())
        return subprocess.run([ruby, name], capture_output=True, cwd=folder, stdin=subprocess.DEVNULL).stderr


def test_data_reads_what_follows_the_end_of_the_code_as_under_linux(boot):
    machine = boot(files={**NO_WELCOME, **PROGRAMS})
    terminal = Terminal(machine)
    for name, source in PROGRAMS.items():
        start = len(machine.log_path.read_bytes())
        terminal.enter(f"run {name}")
        log = machine.log_path.read_bytes()[start:].replace(f"shell: run {name}\n".encode(), b"", 1)
        assert log == on_the_host(name, source), name


# Each program has a DATA of its own: one started while another reads its own finds its own, or none, and cannot reach
# the other's through its descriptor, nor through its standard input, which the first re-pointed at its DATA; the first
# reads on from where it was.
WAITING = """STDIN.reopen(DATA.dup)
Serial.log("waiting " + [DATA.gets, DATA.fileno].inspect)
begin
  sleep
rescue Interrupt
  Serial.log("waited " + [DATA.read, DATA.lineno].inspect)
end
__END__
first of the waiting
rest of the waiting
"""
OWN = 'Serial.log("own " + [DATA.read, DATA.pos == DATA.size].inspect)\n__END__\nof its own\n'
NONE = """Serial.log("none " + [defined?(DATA), ObjectSpace.each_object(File).count, STDIN.read].inspect)
Serial.log("other's " + [(IO.new(ARGV[0].to_i).read rescue $!.class), (IO.for_fd(ARGV[0].to_i).fileno rescue $!.class)].inspect)
"""


def test_a_programs_data_is_its_own_while_others_run(boot):
    machine = boot(files={**NO_WELCOME, "waiting.rb": WAITING, "own.rb": OWN, "none.rb": NONE})
    waiting = Terminal(machine)
    waiting.start("run waiting.rb")
    descriptor = re.search(r'\["first of the waiting\\n", (\d+)\]', machine.wait_for_log("^waiting .*$")[0])[1]
    other = Terminal(machine)
    other.enter("run own.rb")
    other.enter(f"run none.rb {descriptor}")
    assert machine.wait_for_log("^own (.*)$")[1] == '["of its own\\n", true]'
    assert machine.wait_for_log("^none (.*)$")[1] == '[nil, 0, ""]'
    assert machine.wait_for_log("^other's (.*)$")[1] == "[Errno::EBADF, Errno::EBADF]"
    machine.press("ctrl+w")
    machine.press("ctrl+c")
    assert machine.wait_for_log("^waited (.*)$")[1] == '["rest of the waiting\\n", 9]'


# A program's DATA, a copy and another IO on its descriptor, that another program took while it ran, through a constant
# that it defined, are closed once the program has ended, as its own descriptors are: each says so, and reading it
# raises IOError, not EBADF.
OWNER = """KEPT = [DATA, DATA.dup, IO.for_fd(DATA.fileno, autoclose: false)]
Velmar.files["kept"] = ""
sleep 0.05 until Velmar.files.exist?("taken")
__END__
kept
"""
TAKER = """sleep 0.05 until Velmar.files.exist?("kept")
kept = KEPT
Velmar.files["taken"] = ""
sleep 0.05 while Velmar.sched.tasks.any? { _1.name == "run owner.rb" }
Serial.log("taken " + kept.map { [_1.closed?, (_1.read rescue $!.class), _1.inspect] }.uniq.inspect)
"""


def test_a_copy_of_a_programs_data_that_another_took_is_closed_at_its_end(boot):
    machine = boot(files={**NO_WELCOME, "owner.rb": OWNER, "taker.rb": TAKER})
    Terminal(machine).start("run owner.rb")
    Terminal(machine).enter("run taker.rb")
    assert machine.wait_for_log("^taken (.*)$")[1] == '[[true, IOError, "#<File:owner.rb (closed)>"], ' \
        '[true, IOError, "#<IO:(closed)>"]]'


# A constant that the warning of its reassignment removes is assigned all the same, and the heap stays whole: the
# program's own Warning.warn removes it here, as the system removes DATA whenever the program is switched out, which
# the write of that warning may do. Each assignment made after it allocates what the removal freed.
REMOVED_AS_IT_WARNS = """def Warning.warn(message, **)
  name = message[/initialized constant (\\w+)/, 1] and Object.send(:remove_const, name)
end
MINE = 1
MINE = 2
DATA = 3
100.times { Object.const_set(:"MADE_#{_1}", _1) }
Serial.log("assigned " + [MINE, DATA, defined?(MADE_99)].inspect)
__END__
"""


def test_a_constant_that_its_reassignments_warning_removes_is_assigned(boot):
    machine = boot(files={**NO_WELCOME, "removing.rb": REMOVED_AS_IT_WARNS})
    Terminal(machine).start("run removing.rb")
    assert machine.wait_for_log("^assigned (.*)$")[1] == '[2, 3, "constant"]'


# A reopen that would re-point a standard output, or DATA at one, is refused, since every program's output goes through
# them, and leaves each stream as it was: the copies write, and DATA reads.
REFUSED = """calls = [-> { STDOUT.reopen(DATA) }, -> { STDERR.reopen(DATA.dup) }, -> { DATA.reopen(STDOUT) }]
Serial.log("refused " + [*calls.map { |call| call.() rescue $!.class }, (STDOUT.dup.write("\\n") rescue $!.class),
  (STDERR.dup.write("\\n") rescue $!.class), (DATA.read rescue $!.class)].inspect)
__END__
data
"""


def test_a_reopen_onto_a_standard_output_is_refused_and_changes_nothing(boot):
    machine = boot(files={**NO_WELCOME, "refused.rb": REFUSED})
    Terminal(machine).enter("run refused.rb")
    assert machine.wait_for_log("^refused (.*)$")[1] == '[Errno::EBADF, Errno::EBADF, Errno::EBADF, 1, 1, "data\\n"]'


# The copies that a program makes of its DATA run out as a process's descriptors do, and all come back at its end,
# however many it left open: the same program run again makes as many.
COPIES = """copies = []
begin
  loop { copies << DATA.dup }
rescue SystemCallError => e
  Serial.log("copied #{copies.size} #{e.class} #{copies.last.read}")
end
__END__
copied
"""


def test_the_copies_of_a_programs_data_come_back_at_its_end(boot):
    machine = boot(files={**NO_WELCOME, "copies.rb": COPIES})
    terminal = Terminal(machine)
    terminal.enter("run copies.rb")
    first = machine.wait_for_log("^copied (.*)$")[1]
    assert re.fullmatch(r"\d+ Errno::EMFILE copied", first), first
    terminal.enter("run copies.rb")
    assert machine.wait_for_log("^copied (.*)$")[1] == first


# The programs share the machine's texts and copies as processes share open files: one that takes all it can is told
# EMFILE, as under Linux, at a share that leaves the others theirs, and past the shares of all but a few, each is told
# ENFILE after its first few, which stay for any other. A program that runs beside them, and one started after them,
# still have their DATA and its copies, and copies of the standard streams; what a killed hog held comes back.
HOG = """HELD = [[], []]
def hogged(held, &made)
  loop { held << made.() }
rescue SystemCallError => e
  "#{held.size} #{e.class}"
end
Serial.log("hogged #{hogged(HELD[0]) { DATA.dup }} #{hogged(HELD[1]) { STDERR.dup }}")
sleep
__END__
hog
"""
BESIDE = """def tried = yield rescue $!.class
sleep 0.05 until Velmar.files.exist?("hogged")
copies = 60.times.map { DATA.dup }
Serial.log("#{ARGV[0]} " + [copies.last.gets, DATA.eof?, tried { STDERR.dup.write("") }].inspect)
__END__
beside
"""
GO = 'Velmar.files["hogged"] = ""\n'
KILL = 'Velmar.sched.tasks.each { Velmar.sched.kill(_1.pid) if _1.name == "run hog.rb" }\n'


def test_a_program_that_takes_every_text_leaves_the_others_theirs(boot):
    machine = boot(files={**NO_WELCOME, "hog.rb": HOG, "beside.rb": BESIDE, "go.rb": GO, "kill.rb": KILL})
    Terminal(machine).start("run beside.rb beside")
    hogged = []
    for _ in range(7):
        Terminal(machine).start("run hog.rb")
        hogged.append(machine.wait_for_log("^hogged (.*)$")[1])
    assert hogged[:5] == 5 * [hogged[0]], hogged
    assert re.fullmatch(r"1\d{3} Errno::EMFILE 1\d{3} Errno::EMFILE", hogged[0]), hogged
    assert re.fullmatch(r"\d\d Errno::ENFILE \d\d Errno::ENFILE", hogged[6]), hogged
    after = Terminal(machine)
    after.enter("run go.rb")
    assert machine.wait_for_log("^beside (.*)$")[1] == '["beside\\n", true, 0]'
    after.enter("run beside.rb after")
    assert machine.wait_for_log("^after (.*)$")[1] == '["beside\\n", true, 0]'
    after.enter("run kill.rb")
    after.start("run hog.rb")
    assert machine.wait_for_log("^hogged (.*)$")[1] == hogged[0]


# An installed app's file may end its code with __END__: what follows is no code of it, and, since an app's code is
# evaluated rather than run as a script, it has no DATA. Its end is where the parser finds it, as a script's: an __END__
# line inside a heredoc is none.
DATTY = """class Datty < App
  TEXT = <<~T
__END__
  T
  Serial.log("datty #{defined?(DATA).inspect} #{TEXT.inspect}")
  def title = "Datty"
end
__END__
APPDATA
class Other < App
"""


def test_an_installed_app_may_end_its_code_with_end(boot):
    machine = boot(files={**NO_WELCOME, "datty.rb": DATTY})
    terminal = Terminal(machine)
    assert terminal.enter("install datty.rb")[0].startswith("Installed datty.rb")
    assert machine.wait_for_log("^datty (.*)$")[1] == 'nil "__END__\\n"'
    assert machine.launch("Datty")
    machine.press("super")
    machine.wait_until(lambda: machine.menu_item("Datty"), "Datty in the start menu")
    assert not machine.menu_item("Other")


# An app whose code does not parse, before an __END__ or with none, is not installed: the Terminal tells its syntax
# error and its line, as `run` does.
BROKEN = """class Broken < App
  def title = "Broken"
  def draw(canvas, time)
    canvas.fill(
  end
end
"""


def test_an_app_that_does_not_parse_is_refused_with_its_syntax_error(boot):
    files = {"broken.rb": BROKEN + "__END__\ndata\n", "plain.rb": BROKEN}
    machine = boot(files={**NO_WELCOME, **files})
    terminal = Terminal(machine)
    for name in files:
        assert terminal.enter(f"install {name}")[:2] == [
            "SyntaxError: (eval):5: syntax error, unexpected `end', expecting ')'", "  end"], name
    assert "installed-apps" not in machine.files()
