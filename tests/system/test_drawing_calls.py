import re

from terminal import Terminal

NO_WELCOME = {"settings": "welcome=no\n"}
# In a Terminal of its own: the ticks between each of its steps and the last, 10 where nothing holds it up.
TICKER = """last = Port.ticks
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
    "log": ('t = ("ab" * 500 + "\\n") * 5_000', "Serial.log(t)", "true"),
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
# Ctrl+C stops it inside, where its program has the Interrupt: the ticker steps five times meanwhile first.
def test_long_drawing_calls_hold_up_no_other_program_and_stop_at_ctrl_c(boot):
    programs = {f"{name}.rb": PROGRAM.format(prepared, name, call, check)
                for name, (prepared, call, check) in CALLS.items()}
    machine = boot(files={**NO_WELCOME, "ticker.rb": TICKER, **programs})
    Terminal(machine).start("run ticker.rb")
    machine.wait_for_log("^gap ")
    terminal = Terminal(machine)
    for name in CALLS:
        start = len(machine.log)
        terminal.start(f"run {name}.rb")
        machine.wait_for_log(f"^drawing {name}$")
        for _ in range(5):
            machine.wait_for_log("^gap ")
        machine.press("ctrl+c")
        assert machine.wait_for_log(r"^(interrupted|finished)\b(.*)$").groups() == ("interrupted", " true"), name
        terminal.finish()
        gaps = [int(gap) for gap in re.findall(r"^gap (\d+)$", machine.log[start:], re.MULTILINE)]
        assert max(gaps, default=0) < 100, (name, gaps)
