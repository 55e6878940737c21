"""Every app at the sizes that a user gives its window, and the desktop's own frames, taskbar and switcher around them.

The rules are the system's own layout checks, the same that the host tests hold each app to; this test only looks at
them in the running system and says where they fail."""

import re

from terminal import Terminal

QUIET_START = {"settings": "welcome=no\n"}

# Logs, for every app and size, how many boxes its layout tells and what is wrong with them and with its window's
# frame; then what is wrong with the taskbar and the frames as windows open, from five to twenty-three of them.
MEASURE = r"""
wm = Velmar.wm
fixed = ->(w, h) { ->(window) { window.undock; window.resize(w, h) } }
sizes = {
  "default" => ->(window) {},
  "smallest" => fixed.(Window::MIN_W, Window::MIN_H),
  "260x180" => fixed.(260, 180),
  "320x240" => fixed.(320, 240),
  "480x320" => fixed.(480, 320),
  "640x400" => fixed.(640, 400),
  "800x140" => fixed.(800, 140),
  "240x560" => fixed.(240, 560),
  "left half" => ->(window) { window.dock(0, 0, wm.w / 2, wm.bar_top) },
  "right half" => ->(window) { window.dock(wm.w / 2, 0, wm.w / 2, wm.bar_top) },
  "maximized" => ->(window) { window.undock; wm.maximize(window) },
}
drawn = lambda do |window|
  draws = window.draws
  window.invalidate
  Fiber.yield until window.draws > draws
end
Velmar.all_app_names.each do |name|
  window = Velmar.launch(name).window
  sizes.each do |size, give|
    give.(window)
    drawn.(window)
    place = size =~ /x\d/ ? "#{name} | #{size}" : "#{name} | #{size} #{window.cw}x#{window.ch}"
    Serial.log "layout: #{place} | #{window.app.layout_boxes.size} boxes"
    window.layout_faults.each { |fault| Serial.log "layout fault: #{place} | #{fault}" }
  end
  wm.close(window)
  Fiber.yield
end
crowd = ["Rock Paper Scissors", "Brisolet Games", "Notes", "Calculator", "Settings"]
23.times do |index|
  window = Velmar.launch(crowd[index % crowd.size]).window
  drawn.(window)
  next if index < 4
  Serial.log "layout: desktop | #{index + 1} windows #{wm.w}x#{wm.h} | taskbar"
  wm.layout_faults.each { |fault| Serial.log "layout fault: desktop | #{index + 1} windows | #{fault}" }
end
Serial.log "layouts: measured"
"""

TOLD = re.compile(r"^layout: (.+?) \| (.+?) \| (\d+) boxes$", re.MULTILINE)
FAULT = re.compile(r"^layout fault: (.+?) \| (.+?) \| (.*)$", re.MULTILINE)


def test_every_app_and_the_desktop_keep_their_layout_at_every_size(boot):
    machine = boot(files={**QUIET_START, "layouts.rb": MEASURE})
    Terminal(machine).start("run layouts.rb")
    machine.wait_for_log("^layouts: measured")
    told = {app for app, _, boxes in TOLD.findall(machine.log) if int(boxes) > 0}
    assert {"Settings", "Notes", "Weather", "Paint", "Files", "Race", "About", "Gem Miner", "Roda Rav", "Calculator",
            "System Monitor", "Vovu", "Code", "X-ray", "Clock", "Terminal", "Skerrit-Mice", "Brisolet Games",
            "Welcome"} <= told
    assert re.search(r"^layout: desktop \| 23 windows", machine.log, re.MULTILINE)
    faults = [f"{app} at {size}: {fault}" for app, size, fault in FAULT.findall(machine.log)]
    assert not faults, "\n".join(faults)


# Opens Code's file list by its button and Paint's by Ctrl+O, in a narrow window, and then makes each window smaller
# under the open list; after each step it logs what is wrong with the layout.
DROP_DOWNS = """
wm = Velmar.wm
check = lambda do |window, step|
  draws = window.draws
  window.invalidate
  Fiber.yield until window.draws > draws
  Serial.log "drop-down: #{window.app.title} #{step} #{window.cw}x#{window.ch}"
  window.layout_faults.each { |fault| Serial.log "layout fault: #{window.app.title} | #{step} | #{fault}" }
end
open_list = lambda do |window|
  Fiber.yield until window.app.layout_boxes.any? { |box| box.start_with?("popup") }
end
[["Code", 320, 240], ["Paint", 320, 240]].each do |name, w, h|
  window = Velmar.launch(name).window
  window.move_to(100, 100)
  window.resize(w, h)
  Fiber.yield
  Serial.log "drop-down: open #{name} at #{window.x},#{window.y}"
  open_list.(window)
  check.(window, "opened")
  window.resize(Window::MIN_W, Window::MIN_H)
  check.(window, "made smallest")
  wm.close(window)
  Fiber.yield
end
Serial.log "drop-downs: measured"
"""


def test_drop_downs_stay_next_to_their_buttons_and_inside_their_windows(boot):
    machine = boot(files={**QUIET_START, "drop_downs.rb": DROP_DOWNS})
    Terminal(machine).start("run drop_downs.rb")
    x, y = map(int, machine.wait_for_log(r"^drop-down: open Code at (\d+),(\d+)").groups())
    machine.click(x + 222, y + 34 + 26)
    machine.wait_for_log(r"^drop-down: open Paint at")
    machine.press("ctrl+o")
    machine.wait_for_log("^drop-downs: measured")
    faults = [f"{app} {step}: {fault}" for app, step, fault in FAULT.findall(machine.log)]
    assert not faults, "\n".join(faults)
