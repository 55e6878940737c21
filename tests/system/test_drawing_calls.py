import re

import pytest

from machine import INSTRUCTION_CLOCK, KEPT_BUSY
from terminal import Terminal

NO_WELCOME = {"settings": "welcome=no\n"}
# In a Terminal of its own, on the instruction clock: the ticks between each of its steps and the last, 10 where nothing
# holds it up but the spinner beside it.
TICKER = KEPT_BUSY + """last = Port.ticks
loop do
  sleep 0.1
  Serial.log("gap #{Port.ticks - last}")
  last = Port.ticks
end
"""
# Calls whose work grows with what they are given, each with what it starts from and what it should still find once
# Ctrl+C has stopped the call: a canvas of stripes is never left half blurred.
STRIPES = """w, b = 0xFFFFFFFF, 0xFF000000
c = Canvas.new(3000, 3000)
3000.times { |y| c.fill(0, y, 3000, 1, y.even? ? w : b) }
whole = -> { [0, 1, 1500, 2998, 2999].map { c.get(7, _1) } == [w, b, w, w, b] }"""
CALLS = {
    "blur": (STRIPES, "c.blur(2000)", "whole.()"),
    "wrap": ('t = "ab " * 2_000_000', "UI.wrap(t, 3)", "true"),
    "wrap_to": ('t = "ab " * 2_000_000\nc = Canvas.new(10, 10)', "UI.wrap_to(c, t, 5, Gfx::UI)", "true"),
    "text_center": ('t = "ab" * 20_000_000\nc = Canvas.new(100, 100)', "c.text_center(0, 0, 100, 100, t, 0xFFFFFFFF)",
                    "true"),
    "text_width": ('t = "ab" * 20_000_000', "Gfx.text_width(t)", "true"),
    "ellipsis": ('t = "ab" * 20_000_000\nc = Canvas.new(10, 10)', "UI.ellipsis(c, t, 2**31 - 1)", "true"),
    "circle": ("c = Canvas.new(4096, 4096)", "c.circle(2048, 2048, 2048, 0x80FFFFFF)", "true"),
    "to_a": ("c = Canvas.new(2048, 2048)", "c.px.to_a", "true"),
    "button": ('t = "ab" * 20_000_000\nc = Canvas.new(100, 100)', "c.button(0, 0, 100, 100, t)", "true"),
    "disabled_button": ('t = "ab" * 20_000_000\nc = Canvas.new(100, 100)', "UI.disabled_button(c, 0, 0, 100, 100, t)",
                        "true"),
    "log": ('t = ("ab" * 500 + "\\n") * 5_000', "Serial.log(t)", "true"),
    # The interpreter's own: the symbol's table and the parser are whole after a stop in either.
    "to_sym": ('t = "w" * 40_000_000', "t.to_sym", '("w" * 300_000).to_sym.equal?(("w" * 300_000).to_sym)'),
    "eval": ('i = 0\nsource = "i += 1\\n" * 1_000_000', "eval(source)", 'i < 1_000_000 && eval("i = -1\\ni") == -1'),
}
PROGRAM = """{}
Serial.log("drawing {}")
begin
  {}
  Serial.log("finished")
rescue Interrupt
  Serial.log("interrupted #{{{}}}")
end
"""


# Each of those calls lets every other task run while it works, the ticker in another Terminal among them, and one
# Ctrl+C stops it inside, where its program has the Interrupt: the ticker steps three times meanwhile first.
@pytest.mark.parametrize("name", CALLS)
def test_long_drawing_calls_hold_up_no_other_program_and_stop_at_ctrl_c(boot, name):
    prepared, call, check = CALLS[name]
    machine = boot(files={**NO_WELCOME, "ticker.rb": TICKER, "call.rb": PROGRAM.format(prepared, name, call, check)},
                   extra=INSTRUCTION_CLOCK)
    Terminal(machine).start("run ticker.rb")
    machine.wait_for_log("^gap ")
    start = len(machine.log)
    Terminal(machine).start("run call.rb")
    machine.wait_for_log(f"^drawing {name}$")
    for _ in range(3):
        machine.wait_for_log("^gap ")
    machine.press("ctrl+c")
    ended = machine.wait_until(lambda: re.search(r"^(interrupted|finished)\b(.*)$", machine.log[start:], re.MULTILINE),
                               "the call's end")
    assert ended.groups() == ("interrupted", " true")
    gaps = [int(gap) for gap in re.findall(r"^gap (\d+)$", machine.log[start:], re.MULTILINE)]
    assert max(gaps) < 100, gaps


# Blurs of a 36 MB canvas, each in a task of its own that is killed in the middle: none leaves its copy behind, so
# more of them than the machine has room for copies go by, and the canvas is still as it was.
KILLED_BLURS = STRIPES + """
8.times do
  blurring = Velmar.sched.adopt("blur", Fiber.new { c.blur(2000) })
  sleep 0.2
  Serial.log("alive #{Velmar.sched.alive?(blurring)}")
  Velmar.sched.kill(blurring)
end
Serial.log("left #{whole.()}")
"""


def test_a_task_killed_in_the_middle_of_a_blur_leaves_no_copy_behind(boot):
    machine = boot(files={**NO_WELCOME, "killed.rb": KILLED_BLURS})
    Terminal(machine).start("run killed.rb")
    assert machine.wait_for_log(r"^left (.*)$").group(1) == "true"
    assert re.findall(r"^alive (.*)$", machine.log, re.MULTILINE) == ["true"] * 8


# Evals of a million lines and symbols of 20 MB, each in a task of its own that is killed in the middle of its parse or
# its reading of the name: none leaves what it made behind, the table of symbols and the parser are whole after them,
# and the memory is back once the program has ended.
KILLED_CALLS = """i = 0
source = "i += 1\\n" * 1_000_000
t = "w" * 20_000_000
12.times do |k|
  task = Velmar.sched.adopt("long", Fiber.new { k.even? ? eval(source) : t.to_sym })
  sleep 0.2
  Serial.log("alive #{Velmar.sched.alive?(task)}")
  Velmar.sched.kill(task)
end
print [i, eval("i = -1\\ni"), t.size].inspect
"""


def test_tasks_killed_in_the_middle_of_a_parse_or_a_symbol_leave_nothing_behind(boot):
    machine = boot(files={**NO_WELCOME, "killed.rb": KILLED_CALLS, "gc.rb": "GC.start"})
    terminal = Terminal(machine)

    def used():
        terminal.enter("run gc.rb")
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    before = used()
    assert terminal.enter("run killed.rb")[0] == "[0, -1, 20000000]"
    assert re.findall(r"^alive (.*)$", machine.log, re.MULTILINE) == ["true"] * 12
    assert used() < before + 2048
