"""A program acts only on its own apps and windows: those it launched or opened, those that run as it, and where it
prints. Another program's Terminal and windows it reads only as the window list shows them, whatever it holds of them
and whatever events it passes, while the user's own keys and close box act on every window as before."""

from terminal import Terminal
from test_program_exit import NO_WELCOME, logged

# It opens the Notes sample in a window and the Calculator sample in one that it closes again, launches an app of its
# own, acts on them and on its own Terminal, and waits for a Ctrl+C; then acts on its Notes window again.
VICTIM = """notes = Velmar.wm.open(Velmar.sample("Notes"))
notes.resize(400, 300)
Velmar.wm.close(Velmar.wm.open(Velmar.sample("Calculator")))
app = Velmar.launch("Quiet")
app.window.resize(300, 200)
Velmar.wm.focus(app.window)
Velmar.wm.focus(Velmar.wm.windows.find { _1.app.title == "Terminal" })
at_exit { Serial.log "victim ended" }
begin
  Serial.log "victim waits"
  sleep
rescue Interrupt
  notes.resize(420, 320)
  Serial.log "victim stopped"
end
"""
QUIET = 'class Quiet < App\n  def title = "Quiet"\nend\n'

# Passes the Ctrl+C and the click it was given to the other program's Terminal and app, and to the idle Terminal that
# it was run from, and tries every other act on them and their windows; then reads them, and acts on its own window and
# on an app it launches.
SPY = """class Spy < App
  def title = "Spy"

  def tick
    Serial.log "spy at #{window.x + window.w / 2},#{window.y + Window::TITLE_H + window.ch / 2}" unless @told
    @told = true
  end

  def mouse(event)
    return unless event.kind == "down"
    @click = event
    Serial.log "spy clicked"
  end

  def key(event)
    wm = Velmar.wm
    terminal, quiet = %w[Terminal Quiet].map { |title| wm.windows.find { _1.app.title == title } }
    idle = wm.windows.reverse.find { _1.app.title == "Terminal" }
    tries = {
      "key" => -> { terminal.app.key(event) }, "mouse" => -> { terminal.app.mouse(@click) },
      "idle key" => -> { idle.app.key(event) },
      "app key" => -> { quiet.app.key(event) }, "open_file" => -> { terminal.app.open_file("spied") },
      "app invalidate" => -> { terminal.app.invalidate }, "layout_boxes" => -> { terminal.app.layout_boxes },
      "functions" => -> { terminal.app.functions }, "script" => -> { quiet.app.script },
      "failure" => -> { quiet.app.failure }, "canvas" => -> { terminal.canvas.fill(0, 0, 400, 400, 0xFFFF0000) },
      "move_to" => -> { terminal.move_to(5, 5) }, "resize" => -> { terminal.resize(250, 150) },
      "dock" => -> { terminal.dock(0, 0, 300, 300) }, "undock" => -> { terminal.undock },
      "detach" => -> { terminal.detach }, "invalidate" => -> { terminal.invalidate }, "draws" => -> { terminal.draws },
      "layout_faults" => -> { terminal.layout_faults }, "focus" => -> { wm.focus(terminal) },
      "minimize" => -> { wm.minimize(quiet) }, "maximize" => -> { wm.maximize(quiet) },
      "open" => -> { wm.open(quiet.app) }, "toggle_desktop" => -> { wm.toggle_desktop },
      "close app" => -> { wm.close(quiet) }, "close" => -> { wm.close(terminal) },
      "forget open sample" => -> { Velmar.forget_sample("Notes") },
      "open closed sample" => -> { wm.open(Velmar.sample("Calculator")) },
      "forget closed sample" => -> { Velmar.forget_sample("Calculator") },
    }
    refused = tries.map do |name, try|
      try.()
      "#{name}: done"
    rescue SecurityError => e
      e.message
    end
    Serial.log "refused #{refused.uniq.inspect}"
    Serial.log "reads #{[terminal.shown_title, terminal.app.title, quiet.app.file_name, terminal.open?,
                         terminal.minimized, [terminal.x, terminal.w, terminal.ch].map(&:class).uniq].inspect}"
    before = wm.windows.size
    notes = Velmar.launch("Notes")
    notes.key(event)
    notes.window.resize(300, 200)
    window.move_to(40, 40)
    window.canvas.fill(0, 0, 8, 8, 0xFF00FF00)
    wm.focus(window)
    wm.close(notes.window)
    Serial.log "own acts #{[window.x, window.canvas.get(0, 0).to_s(16), wm.windows.size == before].inspect}"
  end
end
"""


def test_a_program_acts_on_no_other_programs_terminal_or_window_but_the_user_acts_on_all(boot):
    machine = boot(files={**NO_WELCOME, "victim.rb": VICTIM, "quiet.rb": QUIET, "spy.rb": SPY})
    victim = Terminal(machine)
    victim.enter("install quiet.rb")
    victim.start("run victim.rb")
    machine.wait_for_log("^victim waits$")
    Terminal(machine).start("run spy.rb")
    x, y = map(int, machine.wait_for_log(r"^spy at (\d+),(\d+)$").groups())
    machine.click(x, y)
    machine.wait_for_log("^spy clicked$")
    machine.press("ctrl+c")
    machine.wait_for_log("^own acts ")
    assert logged(machine.log, "(?<=^refused ).*$") == [
        '["app Terminal is another program\'s", "app Quiet is another program\'s", '
        '"window Terminal is another program\'s", "window Quiet is another program\'s", '
        '"window Notes is another program\'s", "app Notes is another program\'s", '
        '"app Calculator is another program\'s"]']
    assert logged(machine.log, "(?<=^reads ).*$") == ['["Terminal", "Terminal", "quiet.rb", true, false, [Integer]]']
    assert logged(machine.log, "(?<=^own acts ).*$") == ['[40, "ff00ff00", true]']
    assert "victim stopped" not in machine.log and "victim ended" not in machine.log
    # The user closes the spy and its Terminal with Ctrl+W, and stops the victim in its own.
    for _ in range(2):
        machine.press("ctrl+w")
    machine.press("ctrl+c")
    machine.wait_for_log("^victim ended$")
    assert "victim stopped" in machine.log
    # Its exit block logs before its end is over, and the Terminal tells that end once it is.
    victim.wait_for("^ran victim.rb in")
    assert victim.enter("echo typed") == ["typed"]
