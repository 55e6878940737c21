"""The kernel, the timer and the scheduler, on the probe image."""

import json
import re
import subprocess
import time

import pytest

from machine import BUILD
from probe_machine import ask, ready

MB = 1 << 20
PROBE_PROGRAM = BUILD / "image" / "bin" / "probe"


def image_megabytes():
    """What the probe image takes of memory once loaded: its loadable segments, the zeroed ones included."""
    headers = subprocess.run(["readelf", "-lW", PROBE_PROGRAM], capture_output=True, text=True, check=True).stdout
    return sum(int(size, 16) for size in re.findall(r"^\s+LOAD\s+(?:\S+\s+){4}(0x[0-9a-f]+)", headers, re.M)) / MB


@pytest.fixture
def probe(start):
    return lambda **options: ready(start(image="probe", **options))


@pytest.mark.parametrize("options, timer, megabytes", [
    ({"memory": 128}, "measured by the ACPI PM timer", 128),
    ({"machine": "q35", "memory": 2048}, "measured by the ACPI PM timer", 1024),
    ({"iso": True, "memory": 2048}, "measured by the ACPI PM timer", 1024),
    ({"iso": True, "machine": "q35", "memory": 128}, "measured by the ACPI PM timer", 128),
    ({"append": "timer=pit"}, "timer: PIT, 100 Hz", 256),
    ({"append": "timer=pmtimer"}, "measured by the ACPI PM timer", 256),
    ({"append": "timer=pit timer=hpet"}, "measured by the HPET", 256),
    ({"append": "timer=rtc"}, "measured by the CMOS clock", 256),
    ({"append": "timer=hpet", "machine": "pc,hpet=off"}, "timer: PIT, 100 Hz", 256),
    ({"machine": "pc,acpi=off"}, "measured by the CMOS clock", 256),
], ids=lambda value: "-".join(map(str, value.values())) if isinstance(value, dict) else "")
def test_boots_and_ticks(probe, options, timer, megabytes):
    machine = probe(**options)
    assert re.search(r"^kernel: boot info at [0-9a-f]{16}$", machine.log, re.MULTILINE)
    assert timer in machine.log
    # All but the image itself and 29 MB that the kernel keeps for its tables and the loader's ranges.
    assert megabytes - 29 - image_megabytes() < int(re.search(r"probe: (\d+) MB", machine.log)[1]) < megabytes

    # A busy host loses ticks, so only one side is certain here; scripts/bench measures both.
    before = time.monotonic()
    rising = "t = Probe.ticks; m = [Probe.micros]; m << Probe.micros while Probe.ticks < t + 50; m == m.sort"
    assert ask(machine, rising) == "true"
    assert time.monotonic() - before > 0.48


def test_ticks_go_on_while_qemu_is_too_busy_to_interrupt(probe):
    machine = probe()
    first = int(ask(machine, "Probe.ticks"))
    # Each save holds QEMU's main loop, and with it the timer, for longer than a tick.
    start = time.monotonic()
    for _ in range(20):
        machine.qmp("pmemsave", val=0, size=256 * MB, filename="/dev/null")
    busy = time.monotonic() - start
    ticks = int(ask(machine, "Probe.ticks")) - first
    assert ticks >= 90 * busy, f"{ticks} ticks in {busy:.2f} s"


def ticks_ahead_of_the_host(machine, address):
    """The tick count less the host's time in hundredths of a second, as sharp as QEMU's answers allow: a reading
    falls anywhere within its tick, so the highest of a second's quick readings is the one taken as the tick began."""
    highest = None
    deadline = time.monotonic() + 1
    while time.monotonic() < deadline or highest is None:
        before = time.monotonic()
        ticks = int(machine.qtest(f"readq {address:#x}"), 16)
        after = time.monotonic()
        if after - before < 0.002:
            ahead = ticks - 50 * (before + after)
            highest = ahead if highest is None else max(highest, ahead)
    return highest


def test_ticks_never_run_ahead_of_the_host_while_qemu_stalls_for_about_a_tick(probe):
    machine = probe(memory=1024)
    symbols = subprocess.check_output(["nm", "-C", PROBE_PROGRAM], text=True).splitlines()
    address = next(int(line.split()[0], 16) for line in symbols if line.endswith(" Traps::ticks"))
    start = ticks_ahead_of_the_host(machine, address)
    # Each save holds the main loop for about a tick, so now and then an interrupt is taken after the next period has
    # ended, and the interrupt of that period still follows on its own.
    deadline = time.monotonic() + 40
    while time.monotonic() < deadline:
        machine.qmp("pmemsave", val=0, size=32 * MB, filename="/dev/null")
    ahead = ticks_ahead_of_the_host(machine, address) - start
    assert ahead < 1, f"{ahead:.1f} ticks ahead of the host"


def test_bus_and_clock_agree_with_qemu(probe):
    machine = probe(extra=["-rtc", "base=2031-02-28T21:00:00", "-device", "pci-bridge,id=bridge,chassis_nr=1",
                           "-device", "qemu-xhci,bus=bridge,addr=3"])
    devices = machine.pci_devices()
    devices += [child for device in devices for child in device.get("pci_bridge", {}).get("devices", [])]
    expected = [f"{d['bus']:02x}:{d['slot']:02x}.{d['function']}  {d['id']['vendor']:04x}:{d['id']['device']:04x}"
                for d in devices]
    listed = json.loads(ask(machine, "Probe.pci"))
    assert [line[:18] for line in listed] == sorted(expected)
    assert listed[0].endswith("  Intel 440FX host bridge")
    assert ask(machine, "Probe.now").startswith('"2031-02-28 21:0')


def test_endless_loops_share_the_processor_and_stop(probe):
    assert ask(probe(), """
        native = Probe.spawn_endless; counts = [0, 0]; ends = [];
        loops = [0, 1].map { |i| Probe.adopt(Fiber.new {
            begin; loop { counts[i] += 1 }; rescue Interrupt => e; ends << e.message; ensure; ends << i; end }) };
        3.times { before = [*counts, Probe.runs(native)];
                  sleep 0.01 until [*counts, Probe.runs(native)].zip(before).all? { _1 > _2 } };
        loops.each { |pid| Probe.stop(pid); sleep 0.01 while Probe.alive?(pid) }; ends
    """) == '["stopped with Ctrl+C", 0, "stopped with Ctrl+C", 1]'


def test_exhaustion_ends_the_program_and_the_memory_comes_back(probe):
    machine = probe(memory=128)
    baseline = int(ask(machine, "Probe.used"))
    for source, failure in [
        ("def down = down + 1; down", "SystemStackError"),
        ("a = []; 100_000.times { a = [a] }; a.inspect", "SystemStackError"),
        ("a = []; loop { a << 'x' * 1_000_000 }", "NoMemoryError"),
        ("a = []; loop { a << 'x' * 5_000 }", "NoMemoryError"),
        ("a = nil; loop { a = [a] }", "NoMemoryError"),
        # Ruby tells a fiber that it has no stack for with FiberError.
        ("a = []; loop { a << Fiber.new { Fiber.yield }.tap(&:resume) }", ("NoMemoryError", "FiberError: can't alloc")),
        ("'x' * 2**33", "NoMemoryError"),
        ("a = []; loop { a << 'x' * 1_000_000 }", "NoMemoryError"),
    ]:
        assert ask(machine, source).startswith(failure), source
        assert int(ask(machine, "Probe.collect; Probe.used")) < baseline + 16 * MB, source


def test_ruby_keeps_little_of_the_memory_for_itself(probe):
    """The memory is all there is, with nothing behind it, and every page mapped as a heap is promised. Ruby's heap for
    young arrays and hashes is a cache, and a batch of fiber stacks stays mapped while one of its stacks is used, with
    a touched page and the tables of a guard for each of the others."""
    machine = probe(memory=128)
    assert int(ask(machine, "Probe.collect; Probe.free")) > 72 * MB
    baseline = int(ask(machine, "Probe.collect; Probe.used"))
    # Made in a line of its own, so that no trace of the others stays on the stack of the line that collects.
    ask(machine, "$kept = Array.new(600) { Fiber.new { Fiber.yield }.tap(&:resume) }.last; 0")
    assert int(ask(machine, "Probe.collect; Probe.used")) < baseline + MB
    assert int(ask(machine, "$kept = nil; Probe.collect; Probe.used")) < baseline + MB // 2


# The kernel leaves a program's mapping of up to a megabyte 12 MB of room, the desktop's, and a larger one 16 MB: a
# request of a megabyte is refused with less than 17 MB free, and so would be its retry in a megabyte given back to the
# kernel.
@pytest.mark.parametrize("bytes, down_to", [(64 << 10, "nil"), (MB - 64, 20 * MB), (MB, 20 * MB), (MB, "nil")])
def test_a_draw_on_the_reserve_lets_the_allocation_that_failed_go_through(probe, bytes, down_to):
    machine = probe(memory=128)
    # The memory watch may tell the program once the pieces are given back, or find the reserve back by then.
    taken = f"Probe.collect; begin; Probe.allocate_until_drawn({bytes}, {down_to}); rescue NoMemoryError; end; Probe.drawn"
    for _ in range(2):
        pieces, made, held = json.loads(ask(machine, taken))
        assert (made, held) == (1, 1), (pieces, made, held)
        assert pieces > 0


def test_killed_tasks_leave_memory_level(probe):
    machine = probe()
    churn = """%d.times { pids = Array.new(100) { Probe.spawn_endless };
                          pids += Array.new(10) { Probe.adopt(Fiber.new { loop { Fiber.yield } }) };
                          2.times { Fiber.yield }; pids.each { Probe.kill(_1) } };
               Fiber.yield; Probe.collect; Probe.used"""
    before = int(ask(machine, churn % 5))
    assert int(ask(machine, churn % 100)) < before + MB
    assert ask(machine, "[Probe.unwound, Probe.failure_across_fibers]") == '[10500, "IndexError"]'


def test_system_calls_and_primitives(probe):
    machine = probe()
    machine.tolerate(r"\[syscall\? 0000000000000190\]")
    mmap, munmap, anonymous, fixed = 9, 11, 0x22, 0x10
    for source, answer in [
        ("Probe.syscall(400, [])", "-38"),
        (f"Probe.syscall({mmap}, [0, 4096, 3, 2, 0])", "-19"),
        (f"""a = Probe.syscall({mmap}, [0, 4096, 3, {anonymous}, -1]); Probe.poke(a, 7); old = Probe.peek(a);
             Probe.syscall({mmap}, [a, 4096, 3, {anonymous | fixed}, -1]); [old, Probe.peek(a)]""", "[7, 0]"),
        (f"Probe.syscall({munmap}, [0, 2**40])", "0"),
        ("a = Probe.dma(1); [Probe.dma(4096) - a, Probe.dma(2**24 - 8192).nil?, Probe.dma(1)]", "[4096, false, nil]"),
        ("[Probe.map(2**40 - 4096, 4096), Probe.map(2**40 - 4096, 4097)]", "[true, false]"),
        # Every clock of Linux, and nothing else; the task's processor time is within its program's, and that within
        # the time since boot.
        ("[0, 1, *4..9, 11].map { Process.clock_gettime(_1) }.each_cons(2).all? { _1 <= _2 }", "true"),
        ("[3, 2, 1].map { Process.clock_gettime(_1) }.each_cons(2).all? { _1 <= _2 }", "true"),
        ("[10, 12, -1, 12345].map { Process.clock_gettime(_1) rescue $!.class }.uniq", "[Errno::EINVAL]"),
        ("[Time.now.year, Process.clock_gettime(Process::CLOCK_MONOTONIC_RAW, :millisecond).class]", "[1970, Integer]"),
        # Each moves a tick at a time, and the time of day is the real-time clock's.
        ("[*0..9, 11].map { Process.clock_getres(_1, :nanosecond) }.uniq", "[10000000]"),
        ("[10, 12, -1].map { Process.clock_getres(_1) rescue $!.class }.uniq", "[Errno::EINVAL]"),
        ("a = Process.clock_gettime(:GETTIMEOFDAY_BASED_CLOCK_REALTIME); b = Process.clock_gettime(0); "
         "[a <= b, b - a < 0.5, Process.clock_getres(:GETTIMEOFDAY_BASED_CLOCK_REALTIME)]", "[true, true, 1.0e-06]"),
    ]:
        assert ask(machine, source) == answer, source
    assert "[syscall? 0000000000000190]" in machine.log


@pytest.mark.parametrize("source, line", [
    ("Probe.divide_error", "#DE rip"),
    ("Probe.invalid_opcode", "#UD rip"),
    ("Probe.peek(2**39)", "page fault at 0000008000000000 rip"),
])
def test_a_fault_is_a_panic_line(probe, source, line):
    machine = probe()
    machine.tolerate("PANIC")
    machine.send_serial(source + "\n")
    machine.wait_for_log(f"^PANIC: {line} [0-9a-f]{{16}}$")
