"""Ruby's way to the screen, under software emulation."""

from measure import Figure, booted
from terminal import Terminal

COUNTED_FRAMES = """
sketch = Velmar.launch("orbits.rb").script
frames = 0
sketch.define_singleton_method(:draw) { |*arguments| frames += 1; super(*arguments) }
sleep 1
frames, started = 0, Port.ticks
sleep 3
Serial.log("frames #{frames * 100.0 / (Port.ticks - started)}")
Velmar.wm.close(sketch.window)
"""

CALLS = """
class Empty; def fill(x, y, w, h, color) = nil; end
def nanoseconds(target, count = 500_000)
  started, i = Port.ticks, 0
  (target.fill(3, 3, 1, 1, 0xFF336699); i += 1) while i < count
  (Port.ticks - started) * 1e7 / count
end
runs = Array.new(5) { [nanoseconds(Canvas.new(9, 9)), nanoseconds(Empty.new)] }
Serial.log("calls #{runs.transpose.map(&:min).join(" ")}")
"""

# Definitions of classes that every program shares, which go when the program ends; the watcher in another Terminal sees
# when the first of them has gone, which is the last to go.
DEFINITIONS = """
started = Port.ticks
100_000.times { |i| Object.const_set("K#{i}", i); String.define_method("m#{i}") {} }
Serial.log("definitions made from #{started} to #{Port.ticks}")
"""
WATCHER = """
sleep 0.01 until Object.const_defined?(:K0)
sleep 0.01 while Object.const_defined?(:K0)
Serial.log("definitions undone at #{Port.ticks}")
"""


def figures():
    files = {"settings": "welcome=no\n", "frames.rb": COUNTED_FRAMES, "calls.rb": CALLS, "definitions.rb": DEFINITIONS,
             "watcher.rb": WATCHER}
    with booted(files=files) as machine:
        terminal = Terminal(machine)
        terminal.enter("run calls.rb")
        fill, empty = map(float, machine.wait_for_log(r"^calls (\S+) (\S+)").groups())
        yield Figure("Canvas#fill of one pixel, from Ruby", fill, "ns", peer="an empty method", peer_value=empty, at_most=3)

        terminal.start("run watcher.rb")
        defining = Terminal(machine)
        defining.start("run definitions.rb")
        started, made = map(int, machine.wait_for_log(r"^definitions made from (\d+) to (\d+)$").groups())
        undone = int(machine.wait_for_log(r"^definitions undone at (\d+)$")[1])
        defining.finish()
        yield Figure("undo of 200,000 definitions", (undone - made) / 100, "s", peer="their making",
                     peer_value=(made - started) / 100, at_most=0.5)

        for line in ("examples", "install orbits.rb"):
            terminal.enter(line)
        terminal.start("run frames.rb")
        yield Figure("orbits.rb", float(machine.wait_for_log(r"^frames (\S+)")[1]), "frames/s", at_least=33)
