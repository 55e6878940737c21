"""Ruby's own tests of its core classes, run file by file under the host's ruby and in a Terminal of the booted image,
compared method by method. A method that passes under Linux and not here is a difference, unless refusals.txt names it
as one of what docs/ruby.md refuses.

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

HERE = Path(__file__).resolve().parent / "ruby_tests"
HARNESS = (HERE / "harness.rb").read_bytes()
REFUSALS = HERE / "refusals.txt"
RESULT = re.compile(rb"^rt: (begin|pass|fail|error|skip|done) ?(\S*) ?(.*)$", re.MULTILINE)
# How long a method may run in the machine before it counts as one that never ends.
PATIENCE = int(os.environ.get("RUBY_TESTS_PATIENCE", 120))
HOST_PATIENCE = 300

REQUIRE = re.compile(rb"(?<![\w.:$@])require(\s*\(?\s*['\"])")
# The interpreter's C extensions for its own tests are built on neither side: a require of one within an expression
# raises LoadError, but one on a line of its own, at the file's top or in a guard of it, is left to the harness's
# stand-in or to nothing, so only the methods that use it fail.
TEST_EXTENSION = re.compile(rb"^([ \t]*)require\s*\(?\s*(['\"]-test-/[^'\"]+['\"])[ \t]*\)?", re.MULTILINE)
REQUIRE_RELATIVE = re.compile(rb"^(\s*)require_relative\s*\(?\s*['\"]([^'\"]+)['\"].*$", re.MULTILINE)

# The files of test/ruby that a comparison runs when it is given none: all but those whose subject is something the
# system has not (files, processes, signals, threads, loading code, the compilers to machine code), or that hold no
# test at all.
LEFT_OUT = {
    "test_argf.rb", "test_autoload.rb", "test_default_gems.rb", "test_dir.rb", "test_dir_m17n.rb", "test_env.rb",
    "test_file.rb", "test_file_exhaustive.rb", "test_gc_compact.rb", "test_io.rb", "test_io_buffer.rb",
    "test_io_m17n.rb", "test_jit.rb", "test_jit_debug.rb", "test_memory_view.rb", "test_pipe.rb", "test_process.rb",
    "test_readpartial.rb", "test_require.rb", "test_require_lib.rb", "test_rubyoptions.rb", "test_rubyvm_jit.rb",
    "test_settracefunc.rb", "test_signal.rb", "test_stack.rb",
    "test_system.rb", "test_thread.rb", "test_thread_cv.rb", "test_thread_queue.rb", "test_threadgroup.rb",
    "test_time_tz.rb", "test_trace.rb", "test_vm_dump.rb", "test_yjit.rb",
}


def default_files(source):
    return sorted(path.name for path in (Path(source) / "test" / "ruby").glob("test_*.rb") if path.name not in LEFT_OUT)


def program(path, skipped=()):
    """The harness and the test file as one program, with what the file requires of its neighbours written in and its
    requires of libraries left to the harness. Its leading comments stay first, since they set its encoding and
    whether its strings are frozen."""
    text = Path(path).read_bytes()
    lines = text.splitlines(keepends=True)
    head = 0
    while head < len(lines) and (lines[head].startswith(b"#") or not lines[head].strip()):
        head += 1
    body = inline(b"".join(lines[head:]), Path(path).parent, set())
    skips = b"module RT; SKIPPED = [%s]; end\n" % b", ".join(b'"%s"' % name.encode() for name in skipped)
    return b"".join([*lines[:head], skips, HARNESS, b"\nbegin\n", body, LOADED])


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
    with tempfile.TemporaryDirectory() as folder:
        program_path = Path(folder) / Path(path).name
        program_path.write_bytes(program(path))
        try:
            ran = subprocess.run(["ruby", "--disable=gems", program_path.name], cwd=folder, capture_output=True,
                                 timeout=HOST_PATIENCE, stdin=subprocess.DEVNULL)
            output = ran.stderr
        except subprocess.TimeoutExpired as expired:
            output = expired.stderr or b""
    outcomes, begun, done = parse(output)
    if begun:
        outcomes[begun] = ("error", "did not finish")
    if not done and not begun:
        outcomes.setdefault("(file)", ("error", output.decode(errors="replace")[-300:]))
    return outcomes


def run_in_machine(path, folder):
    """Boots a machine for the file and runs it in a Terminal; a method that never ends, or ends the machine, is
    marked so, and the file goes on in a new machine from the method after it."""
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    from machine import Machine
    from terminal import PROMPT, Terminal

    outcomes, skipped = {}, []
    for attempt in range(8):
        run_folder = Path(folder) / f"{Path(path).stem}-{attempt}"
        run_folder.mkdir(parents=True, exist_ok=True)
        files = {"settings": "welcome=no\n", Path(path).name: program(path, skipped)}
        with Machine(run_folder, memory=256, files=files) as machine:
            machine.wait_for_desktop()
            terminal = Terminal(machine)
            terminal.start(f"run {Path(path).name}")
            deadline = time.monotonic() + PATIENCE
            looked, progress = time.monotonic(), 0
            while True:
                log = machine.log_path.read_bytes()
                found, begun, done = parse(log)
                if len(found) != progress:
                    progress, deadline = len(found), time.monotonic() + PATIENCE
                panic = re.search(rb"^PANIC:.*$", log, re.MULTILINE)
                if done or panic or time.monotonic() > deadline or machine.process.poll() is not None:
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
    """Answers, for each file, (methods, passed under Linux, passed here, the reasons of those refused, the differing
    methods with their outcomes and messages)."""
    _, refused = load_refusals()
    version = subprocess.run(["ruby", "-e", "print RUBY_VERSION"], capture_output=True, text=True).stdout
    assert version.startswith("3.1."), f"the host's ruby is {version or 'missing'}, not the image's 3.1"
    folder = keep or tempfile.mkdtemp(prefix="ruby-tests-")
    paths = [Path(source) / "test" / "ruby" / name for name in files]
    with concurrent.futures.ThreadPoolExecutor(min(machines * 2, os.cpu_count())) as pool:
        host = dict(zip(files, pool.map(run_on_host, paths)))
    with concurrent.futures.ThreadPoolExecutor(machines) as pool:
        ours = dict(zip(files, pool.map(lambda path: run_in_machine(path, folder), paths)))
    rows = {}
    for name in files:
        linux, here = host[name], ours[name]
        methods = sorted((set(linux) | set(here)) - {"(file)"})
        # A method that never ran here was in a file that stopped as it loaded.
        unloaded = ("missing", "never ran: " + here.get("(file)", ("", "the file ended before it"))[1])
        passed_linux = {method for method in methods if linux.get(method, ("",))[0] == "pass"}
        passed_here = {method for method in methods if here.get(method, ("",))[0] == "pass"}
        lost = sorted(passed_linux - passed_here)
        refusals = [method for method in lost if (name, method) in refused]
        differing = [(method, *here.get(method, unloaded)) for method in lost
                     if (name, method) not in refused]
        rows[name] = (len(methods), len(passed_linux), len(passed_here), [refused[name, method] for method in refusals],
                      differing)
    return rows


def report(rows, differences=False, out=sys.stdout):
    """Prints a row a file and the totals, and the refusals by reason; answers how many methods differ."""
    print(f"{'file':32} {'methods':>8} {'Linux':>8} {'Velmar':>8} {'refused':>8} {'differ':>8}", file=out)
    totals, reasons = [0] * 5, collections.Counter()
    for name, (methods, linux, here, refused, differing) in rows.items():
        row = (methods, linux, here, len(refused), len(differing))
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
