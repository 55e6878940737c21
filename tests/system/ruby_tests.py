"""Ruby's own tests of its core classes, run file by file under the host's ruby and in a Terminal of the booted image,
compared method by method. A method that passes under Linux and not here is a difference, unless refusals.txt names it
as one of what docs/ruby.md refuses. The code that a test hands to another Ruby is a program of its own on each side:
the host's ruby runs it as the file's run there reaches it, a Terminal of the machine runs each before the file's run
there, which is given what each printed and how it ended; and each program's output and end are compared as well.

usage: ruby_tests.py SOURCE [FILE...] [--differences] [--machines N] [--keep FOLDER]
"""

import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from signal import Signals

HERE = Path(__file__).resolve().parent / "ruby_tests"
HARNESS = (HERE / "harness.rb").read_bytes()
REFUSALS = HERE / "refusals.txt"
RESULT = re.compile(rb"^rt: (begin|pass|fail|error|skip|done) ?(\S*) ?(.*)$", re.MULTILINE)
# A program of its own that the file's run under Linux made, with its text, and what it printed there and its status.
CODE = re.compile(rb"^rt: code (\S+) (\w*)$", re.MULTILINE)
RAN = re.compile(rb"^rt: ran (\S+) (\w*) (\w*) (\d+|nil) (\d+|nil)$", re.MULTILINE)
# How the harness's programs of their own mark what they write to STDOUT, and how they ended.
OUT_MARK = re.compile(rb"\[\[rt-out:([0-9a-f]*)\]\]")
END_MARK = re.compile(rb"\[\[rt-end:(\d+)\]\]")
# What the system logs of a finalizer that raised, which Ruby's tests of finalizers make on purpose, and of a program's
# finalizer that was stopped, which the program's STDERR has told already.
FINALIZERS = r"^task finalizers: "
SYSTEMS_FINALIZER_LINES = (b"task finalizers: ", b"finalizers of ")
SYSTEMS_FINALIZERS = re.compile(rb"^(?:task finalizers|finalizers of [^\n:]*): [^\n]*(?:\n|\Z)", re.MULTILINE)
# The programs that one machine holds at once, of the files that it may hold.
PROGRAMS_A_MACHINE = 100
# How long a method may run in the machine before it counts as one that never ends (see Patience).
PATIENCE = int(os.environ.get("RUBY_TESTS_PATIENCE", 120))
HOST_PATIENCE = 600
# How long a program of its own may run, in the machine, which QEMU emulates (see Patience), and under Linux alike: a
# program that checks the collector's heap over and over, and takes 4 s under Linux, takes some 100 s there.
PROGRAM_PATIENCE = int(os.environ.get("RUBY_TESTS_PROGRAM_PATIENCE", 180))
# The machines count time by what their processor has carried out, an instruction a nanosecond while it runs, and by
# the host's clock only while it waits: the system's limits of time, such as the 10 s of the finalizers of a program's
# end, then measure the program's own work, as on a processor of one speed, and not what the host's load left of it,
# which by the host's clock made a second worth three times the work at one time that it was at another.
CLOCK = ("-icount", "shift=0,sleep=on")


class Patience:
    """How long a machine's run may go on: so many seconds of the host's processors spent by QEMU, which the host's load
    does not stretch, as it stretches those of its clock, or three times as many of its clock, for a machine that
    waits."""

    def __init__(self, machine, seconds):
        self.machine, self.seconds = machine, seconds
        self.renew()

    def renew(self):
        self.began = time.monotonic(), self.machine.cpu_seconds()

    def over(self):
        return (self.machine.cpu_seconds() - self.began[1] > self.seconds
                or time.monotonic() - self.began[0] > 3 * self.seconds)

REQUIRE = re.compile(rb"(?<![\w.:$@])require(\s*\(?\s*['\"])")
# The interpreter's C extensions for its own tests are built on neither side: a require of one within an expression
# raises LoadError, but one on a line of its own, at the file's top or in a guard of it, is left to the harness's
# stand-in or to nothing, so only the methods that use it fail.
TEST_EXTENSION = re.compile(rb"^([ \t]*)require\s*\(?\s*(['\"]-test-/[^'\"]+['\"])[ \t]*\)?", re.MULTILINE)
REQUIRE_RELATIVE = re.compile(rb"^(\s*)require_relative\s*\(?\s*['\"]([^'\"]+)['\"].*$", re.MULTILINE)

# The files of test/ruby that a comparison runs when it is given none: all but those whose subject is something the
# system has not (files, processes, threads, loading code, the compilers to machine code), or that hold no test at
# all. Of test_thread.rb, only the methods that need no second thread are run.
LEFT_OUT = {
    "test_argf.rb", "test_autoload.rb", "test_default_gems.rb", "test_dir.rb", "test_dir_m17n.rb", "test_env.rb",
    "test_file.rb", "test_file_exhaustive.rb", "test_gc_compact.rb", "test_io.rb", "test_io_m17n.rb", "test_jit.rb",
    "test_jit_debug.rb", "test_memory_view.rb", "test_pipe.rb", "test_process.rb", "test_readpartial.rb",
    "test_require.rb", "test_require_lib.rb", "test_rubyoptions.rb", "test_rubyvm_jit.rb", "test_settracefunc.rb",
    "test_stack.rb", "test_system.rb", "test_thread_cv.rb", "test_thread_queue.rb", "test_threadgroup.rb",
    "test_time_tz.rb", "test_trace.rb", "test_vm_dump.rb", "test_yjit.rb",
}
# What the methods of a file that are left out need: a method whose text holds one of these.
LEFT_OUT_METHODS = {"test_thread.rb": re.compile(rb"Thread\.(new|start|fork)|\.join\b|Queue|ConditionVariable|fork")}


def default_files(source):
    return sorted(path.name for path in (Path(source) / "test" / "ruby").glob("test_*.rb") if path.name not in LEFT_OUT)


def ruby_string(data):
    return b'["%s"].pack("H*")' % data.hex().encode()


def program(path, skipped=(), separate=None):
    """The harness and the test file as one program, with what the file requires of its neighbours written in and its
    requires of libraries left to the harness. Its leading comments stay first, since they set its encoding and
    whether its strings are frozen. `separate` is what the machine's programs of their own printed, by name."""
    text = Path(path).read_bytes()
    lines = text.splitlines(keepends=True)
    head = 0
    while head < len(lines) and (lines[head].startswith(b"#") or not lines[head].strip()):
        head += 1
    body = inline(b"".join(lines[head:]), Path(path).parent, set())
    skipped = [*skipped, *left_out_methods(path)]
    ran = b", ".join(b'"%s" => [%s, %s, [%s, %s, 0]]' % (name.encode(), ruby_string(out), ruby_string(err),
                                                          ruby(status), ruby(signal))
                     for name, (out, err, status, signal) in (separate or {}).items())
    settings = (b"module RT; SKIPPED = [%s]; STEM = \"%s\"; ASSERTIONS = %s; SEPARATE = {%s}; PROGRAM_PATIENCE = %d; "
                b"end\n") % (b", ".join(b'"%s"' % name.encode() for name in skipped), stem(path).encode(),
                           ruby_string(HARNESS + b"\ninclude Test::Unit::Assertions\n"), ran, PROGRAM_PATIENCE)
    return b"".join([*lines[:head], settings, HARNESS, b"\nbegin\n", body, LOADED])


def ruby(value):
    return b"nil" if value is None else str(value).encode()


def stem(path):
    """The start of the names of the file's programs of their own."""
    return Path(path).stem.removeprefix("test_")[:24]


def programs_of(file, method):
    """The start of the names of the programs of their own that a method ("CLASS#METHOD") of the file runs, as the
    harness names them."""
    hashed = 2_166_136_261
    for byte in method.encode():
        hashed = ((hashed ^ byte) * 16_777_619) & 0xffff_ffff
    digits = ""
    while hashed or not digits:
        hashed, digit = divmod(hashed, 36)
        digits = "0123456789abcdefghijklmnopqrstuvwxyz"[digit] + digits
    return f"{stem(file)}-{digits}-"


def left_out_methods(path):
    """The methods of the file that need what the system has not, as "CLASS#METHOD": a method is found by its def,
    indented once, with its class the last one opened at the start of a line before it; those that a loop defines,
    named "test_NAME#{...}", are "CLASS#test_NAME*"."""
    needs = LEFT_OUT_METHODS.get(Path(path).name)
    if not needs:
        return []
    found, current = [], None
    text = Path(path).read_bytes()
    starts = [match for match in re.finditer(rb"^(?:class (\w+)|  def (test_\w+)|    define_method\(\"(test_\w*)#\{)",
                                             text, re.MULTILINE)]
    for index, match in enumerate(starts):
        if match[1]:
            current = match[1].decode()
            continue
        end = starts[index + 1].start() if index + 1 < len(starts) else len(text)
        if current and needs.search(text[match.start():end]):
            found.append(f"{current}#{match[2].decode()}" if match[2] else f"{current}#{match[3].decode()}*")
    return found


# What the file raises as it loads is reported, and the methods it defined by then run.
LOADED = b"""
rescue Exception => error
  RT.line ["error", "(file)", RT.describe(error)]
end
RT.run
"""


def inline(body, folder, seen):
    def written_in(match):
        target = (folder / match[2].decode()).with_suffix(".rb")
        if target in seen or not target.exists():
            return match[1] + b"nil"
        seen.add(target)
        return match[1] + inline(target.read_bytes(), target.parent, seen)

    body = TEST_EXTENSION.sub(rb"\1__rt_extension(\2)", REQUIRE_RELATIVE.sub(written_in, body))
    return REQUIRE.sub(rb"__rt_require\1", body)


def parse(output):
    """Each method's outcome, in the order run, with the method that was begun and never finished, if any."""
    outcomes, begun, done = {}, None, False
    for kind, name, message in RESULT.findall(output):
        kind, name = kind.decode(), name.decode()
        if kind == "begin":
            begun = name
        elif kind == "done":
            done = True
        else:
            outcomes[name] = (kind, message.decode(errors="replace").strip())
            begun = None
    return outcomes, begun, done


def run_on_host(path):
    """Each method's outcome, and the programs of their own that the file's run made: by name, their texts, and what
    each printed to STDOUT and STDERR and its status and signal."""
    with tempfile.TemporaryDirectory() as folder:
        program_path = Path(folder) / Path(path).name
        program_path.write_bytes(program(path))
        try:
            # A session of its own, since its tests signal their process group, and every signal at its default, as a
            # shell in the foreground starts it: run in the background, Ctrl+C would be ignored, and so answered.
            ran = subprocess.run(["env", "--default-signal", "ruby", "--disable=gems", program_path.name], cwd=folder,
                                 capture_output=True, timeout=HOST_PATIENCE, stdin=subprocess.DEVNULL,
                                 start_new_session=True)
            output = ran.stderr
        except subprocess.TimeoutExpired as expired:
            output = expired.stderr or b""
    outcomes, begun, done = parse(output)
    if begun:
        outcomes[begun] = ("error", "did not finish")
    if not done and not begun:
        outcomes.setdefault("(file)", ("error", output.decode(errors="replace")[-300:]))
    codes = {name.decode(): bytes.fromhex(text.decode()) for name, text in CODE.findall(output)}
    printed = {name.decode(): (bytes.fromhex(out.decode()), bytes.fromhex(err.decode()), number(status),
                               number(signal)) for name, out, err, status, signal in RAN.findall(output)}
    return outcomes, codes, printed


def number(text):
    return None if text in (b"nil", None) else int(text)


def split_written(written):
    """What a program of its own wrote to STDOUT, what to STDERR, and the status it told, if any. The system's own
    lines share the serial line with its STDERR and are not the program's: what the finalizers' task logs of a finalizer
    that raised may be another program's, since a program's finalizers can run after its end."""
    out = b"".join(bytes.fromhex(chunk.decode()) for chunk in OUT_MARK.findall(written))
    ended = END_MARK.findall(written)
    err = SYSTEMS_FINALIZERS.sub(b"", END_MARK.sub(b"", OUT_MARK.sub(b"", written)))
    # Nor is the start of such a line that was being written as the window was read.
    if (tail := err.rpartition(b"\n")[2]) and any(line.startswith(tail) for line in SYSTEMS_FINALIZER_LINES):
        err = err[:-len(tail)]
    return out, err, int(ended[-1]) if ended else None


def ended_as(shown, name, exit_status):
    """A program's status and signal, as a process's wait would answer them, from how the Terminal showed its end: 0
    where it ran to its end, the signal of a SignalException or an Interrupt that ended it, 9 where it was killed, and
    otherwise the status that its SystemExit told, or 1 for an error or a jump that left its code."""
    ending = [line.strip() for line in shown]
    if ending and ending[-1] == f"{name}: killed":
        return None, 9
    if ending and ending[-1].startswith(f"ran {name} in "):
        return 0, None
    for line in ending:
        if line.startswith("^C  Interrupt"):
            return None, Signals.SIGINT.value
        if (raised := re.fullmatch(r"SignalException: (SIG\w+)", line)) and raised[1] in Signals.__members__:
            return None, Signals[raised[1]].value
    exited = exit_status is not None and any(line.startswith("SystemExit: ") for line in ending)
    return (exit_status if exited else 1), None


def run_programs_in_machine(name, codes, folder):
    """Runs each program of its own in a Terminal of a machine, one after the other, and answers what each printed
    and how it ended, by name."""
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    from machine import Machine
    from terminal import PROMPT, Terminal

    printed = {}
    names = list(codes)
    for batch in range(0, len(names), PROGRAMS_A_MACHINE):
        chosen = names[batch:batch + PROGRAMS_A_MACHINE]
        run_folder = Path(folder) / f"{Path(name).stem}-programs-{batch}"
        run_folder.mkdir(parents=True, exist_ok=True)
        files = {"settings": "welcome=no\n", **{each: codes[each] for each in chosen}}
        with Machine(run_folder, memory=256, files=files, extra=CLOCK) as machine:
            machine.tolerate(FINALIZERS)
            machine.wait_for_desktop()
            terminal = Terminal(machine)
            for each in chosen:
                start = len(machine.log_path.read_bytes())
                terminal.start(f"run {each}")
                patience, deadline, shown, pressed = Patience(machine, PROGRAM_PATIENCE), None, [], 0
                while machine.process.poll() is None:
                    shown = terminal.lines()
                    if len(shown) > 1 and PROMPT.fullmatch(shown[-1].strip()):
                        break
                    if pressed < 3 and (time.monotonic() > deadline if deadline else patience.over()):
                        machine.press("ctrl+c")
                        pressed += 1
                        deadline = time.monotonic() + 10
                    time.sleep(0.2)
                log = machine.log_path.read_bytes()
                # A line of the system's that was being written as the program started is not the program's either.
                begun = SYSTEMS_FINALIZERS.match(log, log.rfind(b"\n", 0, start) + 1)
                written = log[max(start, begun.end() if begun else 0):]
                out, err, status = split_written(written.replace(f"shell: run {each}\n".encode(), b"", 1))
                status, signal = ended_as(shown[1:-1], each, status)
                if pressed:
                    err += f"[did not end within {PROGRAM_PATIENCE} s]".encode()
                printed[each] = (out, err, None if signal else status, signal)
                if machine.process.poll() is not None or re.search(rb"^PANIC:", machine.log_path.read_bytes(),
                                                                   re.MULTILINE):
                    break
    return printed


def run_in_machine(path, folder, separate=None):
    """Boots a machine for the file and runs it in a Terminal; a method that never ends, or ends the machine, is
    marked so, and the file goes on in a new machine from the method after it."""
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    from machine import Machine
    from terminal import PROMPT, Terminal

    outcomes, skipped = {}, []
    for attempt in range(8):
        run_folder = Path(folder) / f"{Path(path).stem}-{attempt}"
        run_folder.mkdir(parents=True, exist_ok=True)
        files = {"settings": "welcome=no\n", Path(path).name: program(path, skipped, separate)}
        with Machine(run_folder, memory=256, files=files, extra=CLOCK) as machine:
            machine.tolerate(FINALIZERS)
            machine.wait_for_desktop()
            terminal = Terminal(machine)
            terminal.start(f"run {Path(path).name}")
            patience = Patience(machine, PATIENCE)
            looked, progress = time.monotonic(), 0
            while True:
                log = machine.log_path.read_bytes()
                found, begun, done = parse(log)
                if len(found) != progress:
                    progress = len(found)
                    patience.renew()
                panic = re.search(rb"^PANIC:.*$", log, re.MULTILINE)
                if done or panic or patience.over() or machine.process.poll() is not None:
                    break
                if time.monotonic() > looked + 3:
                    looked = time.monotonic()
                    shown = terminal.lines()
                    if len(shown) > 1 and PROMPT.match(shown[-1].strip()) and len(shown[-1].strip()) < 8:
                        found.setdefault("(file)", ("error", " | ".join(shown[1:-1])[-300:]))
                        done = True
                        break
                time.sleep(0.5)
        outcomes.update(found)
        if done:
            return outcomes
        if not begun:
            outcomes.setdefault("(file)", ("error", "ended the machine" if panic else "did not finish loading"))
            return outcomes
        why = panic[0].decode(errors="replace") if panic else f"did not finish within {PATIENCE} s"
        outcomes[begun] = ("error", why)
        skipped += [*found, begun]
    return outcomes


def load_refusals():
    """Each refused method's reason: the lines "FILE CLASS#METHOD REASON", where a reason named in a line
    "reason NAME: TEXT" stands for its text."""
    reasons, refused = {}, {}
    for line in REFUSALS.read_text().splitlines():
        line = line.split("  #")[0].strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("reason "):
            name, text = line[len("reason "):].split(":", 1)
            reasons[name.strip()] = text.strip()
        else:
            file, method, reason = line.split(None, 2)
            refused[file, method] = reason
    unknown = {reason for reason in refused.values() if reason not in reasons}
    assert not unknown, f"refusals.txt names no reason {unknown}"
    return reasons, refused


def compare(source, files, machines=4, keep=None):
    """Answers, for each file, (methods, passed under Linux, passed here, the reasons of those refused, the programs
    of their own that it ran, those that printed otherwise or ended otherwise here, the differing methods with their
    outcomes and messages)."""
    _, refused = load_refusals()
    version = subprocess.run(["ruby", "-e", "print RUBY_VERSION"], capture_output=True, text=True).stdout
    assert version.startswith("3.1."), f"the host's ruby is {version or 'missing'}, not the image's 3.1"
    folder = keep or tempfile.mkdtemp(prefix="ruby-tests-")
    paths = [Path(source) / "test" / "ruby" / name for name in files]

    # A file's run in the machine waits for its run under Linux, which makes its programs of their own.
    def on_both(path):
        linux = run_on_host(path)
        printed = run_programs_in_machine(path.name, linux[1], folder) if linux[1] else {}
        return linux, (run_in_machine(path, folder, printed), printed)

    with concurrent.futures.ThreadPoolExecutor(machines) as pool:
        both = dict(zip(files, pool.map(on_both, paths)))
    rows = {}
    for name in files:
        (linux, codes, printed_linux), (here, printed_here) = both[name]
        methods = sorted((set(linux) | set(here)) - {"(file)"})
        # A method that never ran here was in a file that stopped as it loaded.
        unloaded = ("missing", "never ran: " + here.get("(file)", ("", "the file ended before it"))[1])
        passed_linux = {method for method in methods if linux.get(method, ("",))[0] == "pass"}
        passed_here = {method for method in methods if here.get(method, ("",))[0] == "pass"}
        lost = sorted(passed_linux - passed_here)
        refusals = [method for method in lost if (name, method) in refused]
        differing = [(method, *here.get(method, unloaded)) for method in lost
                     if (name, method) not in refused]
        # A refused method's programs of their own need what it needs.
        refused_programs = tuple(programs_of(name, method) for file, method in refused if file == name)
        programs = [(program, printed_linux.get(program), printed_here.get(program)) for program in codes
                    if comparable(printed_linux.get(program)) != comparable(printed_here.get(program))
                    and not program.startswith(refused_programs)]
        rows[name] = (len(methods), len(passed_linux), len(passed_here), [refused[name, method] for method in refusals],
                      len(codes), programs, differing)
    return rows


# An object's address, which its inspect shows: each process has its own.
ADDRESS = re.compile(rb"\b0x[0-9a-f]{16}\b")


def comparable(printed):
    """What a program printed and how it ended, with the addresses of objects left out."""
    if printed is None:
        return None
    out, err, *ended = printed
    return (ADDRESS.sub(b"0x_", out), ADDRESS.sub(b"0x_", err), *ended)


def told(printed):
    """A program's output and end, short."""
    if printed is None:
        return "did not run"
    out, err, status, signal = printed
    shorten = lambda data: repr(data.decode(errors="replace"))[:160]
    return f"out {shorten(out)} err {shorten(err)} " + (f"signal {signal}" if signal else f"exit {status}")


def report(rows, differences=False, out=sys.stdout):
    """Prints a row a file and the totals, and the refusals by reason; answers how many methods differ."""
    print(f"{'file':32} {'methods':>8} {'Linux':>8} {'Velmar':>8} {'refused':>8} {'differ':>8} {'programs':>8} "
          f"{'unlike':>8}", file=out)
    totals, reasons = [0] * 7, collections.Counter()
    for name, (methods, linux, here, refused, programs, unlike, differing) in rows.items():
        row = (methods, linux, here, len(refused), len(differing), programs, len(unlike))
        totals = [total + value for total, value in zip(totals, row)]
        reasons.update(refused)
        print(f"{name:32} " + " ".join(f"{value:8}" for value in row), file=out)
    print(f"{'total':32} " + " ".join(f"{value:8}" for value in totals), file=out)
    if reasons:
        print("refused by design: " + ", ".join(f"{reason} {count}" for reason, count in reasons.most_common()), file=out)
    if differences:
        for name, (*_, differing) in rows.items():
            for method, kind, message in differing:
                print(f"{name} {method} {kind}: {message}", file=out)
        for name, (*_, unlike, _) in rows.items():
            for program, linux, here in unlike:
                print(f"{name} {program}: Linux {told(linux)}; Velmar {told(here)}", file=out)
    return totals[4]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="the unpacked source package, which holds test/ruby")
    parser.add_argument("files", nargs="*", help="names in test/ruby; by default all of the core's")
    parser.add_argument("--differences", action="store_true", default=bool(os.environ.get("RUBY_TESTS_DIFFERENCES")),
                        help="list each differing method with its failure")
    parser.add_argument("--machines", type=int, default=int(os.environ.get("RUBY_TESTS_MACHINES", 4)))
    parser.add_argument("--keep", help="a folder for the machines' logs")
    arguments = parser.parse_intermixed_args()
    files = [Path(name).name for name in arguments.files] or default_files(arguments.source)
    rows = compare(arguments.source, files, arguments.machines, arguments.keep)
    sys.exit(1 if report(rows, arguments.differences) else 0)


if __name__ == "__main__":
    main()
