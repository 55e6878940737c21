"""A program sees its own tasks whole and another program's only as `ps` shows them, with a kill as the way to act on
them: it neither writes into another's Terminal, through a task's sink or the app of its window, nor watches another's
stops."""

from terminal import Terminal
from test_program_exit import NO_WELCOME, logged

QUIET = 'Serial.log("quiet"); sleep'
PEEKS = """other = Velmar.sched.tasks.find { _1.name == "run quiet.rb" }
Serial.log "peeks " + [[other.pid.class, other.name, other.runs > 0, other.busy_ticks.class, other.interpreted, other.alive?, other.own?],
  %i[sink stop_asked alarms on_own_fiber?].map do |reader|
    reader == :sink ? other.sink.write("written") : other.public_send(reader)
  rescue SecurityError => e
    e.class
  end,
  Velmar.sched.tasks.select(&:own?).map { [_1.sink.class, _1.stop_asked, _1.alarms.class, _1.on_own_fiber?] },
  Velmar.wm.windows.map(&:app).flat_map do |app|
    [-> { app.write("written") }, -> { Velmar.stdout_sink = app }].map do |way|
      way.call
      :wrote
    rescue SecurityError
      :refused
    end
  end,
  Velmar.sched.kill(other.pid), Velmar.sched.alive?(other.pid)].inspect
"""


def test_a_program_sees_another_programs_task_only_as_ps_shows_it_and_may_kill_it(boot):
    machine = boot(files={**NO_WELCOME, "quiet.rb": QUIET, "peeks.rb": PEEKS})
    Terminal(machine).start("run quiet.rb")
    machine.wait_for_log("^quiet$")
    terminal = Terminal(machine)
    assert any("run quiet.rb" in line for line in terminal.enter("ps"))
    terminal.enter("run peeks.rb")
    assert logged(machine.log, "(?<=^peeks ).*$") == [
        '[[Integer, "run quiet.rb", true, Integer, true, true, false], '
        "[SecurityError, SecurityError, SecurityError, false], "
        "[[App, false, Integer, true]], [:refused, :refused, :wrote, :wrote], true, false]"]
