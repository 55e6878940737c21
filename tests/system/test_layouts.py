"""Every app at the sizes that a user gives its window: the smallest, a half of the screen and the whole screen."""

import re

from terminal import Terminal

QUIET_START = {"settings": "welcome=no\n"}

# Logs, for every app and size, the boxes that its layout tells, and how many colours each band shows once drawn.
MEASURE = """
wm = Velmar.wm
sizes = {
  "default" => ->(window) {},
  "smallest" => ->(window) { window.resize(Window::MIN_W, Window::MIN_H) },
  "half" => ->(window) { window.dock(0, 0, wm.w / 2, wm.bar_top) },
  "maximized" => ->(window) { window.undock; wm.maximize(window) },
}
colours = lambda do |canvas, left, top, width, height|
  top.step(top + height - 1, 2).flat_map { |y| left.step(left + width - 1, 2).map { |x| canvas.get(x, y) } }.uniq.size
end
Velmar.all_app_names.each do |name|
  window = Velmar.launch(name).window
  app = window.app
  sizes.each do |size, give|
    give.(window)
    drawn = window.draws
    window.invalidate
    Fiber.yield until window.draws > drawn
    app.layout_boxes.each do |box|
      kind, left, top, width, height, _ = box.split(" ", 6)
      shown = kind == "band" ? " shows #{colours.(window.canvas, *[left, top, width, height].map(&:to_i))}" : ""
      Serial.log "layout: #{name} | #{size} #{window.cw}x#{window.ch} | #{box}#{shown}"
    end
  end
  wm.close(window)
  Fiber.yield
end
Serial.log "layouts: measured"
"""

LINE = re.compile(r"^layout: (.+?) \| (\w+) (\d+)x(\d+) \| (\w+) (-?\d+) (-?\d+) (\d+) (\d+) (.*?)(?: shows (\d+))?$",
                  re.MULTILINE)


def overlap(one, other):
    return one[0] < other[0] + other[2] and other[0] < one[0] + one[2] and one[1] < other[1] + other[3] and \
        other[1] < one[1] + one[3]


def faults_of(log):
    """What is wrong with each app at each size, as readable lines."""
    layouts = {}
    for app, size, cw, ch, kind, *place, name, shows in LINE.findall(log):
        layouts.setdefault((app, size, int(cw), int(ch)), []).append((kind, tuple(map(int, place)), name, shows))
    faults = []
    for (app, size, cw, ch), boxes in layouts.items():
        where = f"{app} at {size} ({cw}x{ch})"
        placed = [(name, place) for kind, place, name, _ in boxes if kind != "band" and place[2] and place[3]]
        for name, (x, y, w, h) in placed:
            if x < 0 or y < 0 or x + w > cw or y + h > ch:
                faults.append(f"{where}: {name} {x},{y} {w}x{h} is cut by the window's edge")
        for index, (name, place) in enumerate(placed):
            faults += [f"{where}: {name} {place} overlaps {other} {where_other}"
                       for other, where_other in placed[index + 1:] if overlap(place, where_other)]
        faults += [f"{where}: nothing is drawn in the band {name} {place}"
                   for kind, place, name, shows in boxes if kind == "band" and place[2] and place[3] and int(shows) < 2]
    return layouts, faults


def test_every_app_keeps_its_controls_apart_and_draws_its_bands_at_every_size(boot):
    machine = boot(files={**QUIET_START, "layouts.rb": MEASURE})
    Terminal(machine).start("run layouts.rb")
    machine.wait_for_log("^layouts: measured")
    layouts, faults = faults_of(machine.log)
    told = {app for app, *_ in layouts}
    assert {"Settings", "Notes", "Weather", "Paint", "Files", "Race", "About", "Gem Miner", "Roda Rav", "Calculator",
            "System Monitor", "Vovu", "Code", "X-ray", "Clock", "Terminal", "Skerrit-Mice", "Brisolet Games",
            "Welcome"} <= told
    assert not faults, "\n".join(faults)
