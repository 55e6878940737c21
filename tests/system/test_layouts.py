"""Every app at the sizes that a user gives its window, and the desktop's own frames, taskbar and switcher around them.

The rules are the system's own layout checks, the same that the host tests hold each app to; this test only looks at
them in the running system and says where they fail."""

import re

from terminal import Terminal

QUIET_START = {"settings": "welcome=no\n"}

# Logs, for every app and size, how many boxes its layout tells and what is wrong with them and with its window's
# frame; then what is wrong with the taskbar and the frames as windows open, from five to twenty-three of them.
MEASURE = """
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
    place = "#{name} | #{size} #{window.cw}x#{window.ch}"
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
