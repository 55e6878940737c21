"""Every app at the sizes that a user gives its window, and the desktop's own frames, taskbar and switcher around them.

The rules are the system's own layout checks, the same that the host tests hold each app to; this test only looks at
them in the running system and says where they fail."""

import re

from terminal import Terminal

QUIET_START = {"settings": "welcome=no\n"}

# The sizes that users give windows, each a way to give it.
SIZES = r"""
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
"""

# Logs, for every app and size, how many boxes its layout tells and what is wrong with them and with its window's
# frame, the first time before the window has drawn at all; a game of the collection at every size on its start screen
# and then again once a game has begun, for which it asks for the key that begins one; then what is wrong with the
# taskbar and the frames as windows open, from five to twenty-three of them.
MEASURE = SIZES + r"""
starting = ->(window) { window.app.layout_boxes.any? { |box| box =~ /^control -?\d+ -?\d+ \d+ \d+ mode 1( |$)/ } }
Velmar.all_app_names.each do |name|
  window = Velmar.launch(name).window
  window.layout_faults.each { |fault| Serial.log "layout fault: #{name} | before its first draw | #{fault}" }
  phases = starting.(window) ? [:start, :game] : [:game]
  phases.each do |phase|
    if phase == :game && phases.size > 1
      window.undock
      window.resize(640, 480)
      drawn.(window)
      Serial.log "layout: begin a game of #{name}"
      Fiber.yield while starting.(window)
    end
    sizes.each do |size, give|
      give.(window)
      drawn.(window)
      place = size =~ /x\d/ ? "#{name} | #{size}" : "#{name} | #{size} #{window.cw}x#{window.ch}"
      Serial.log "layout: #{place} | #{window.app.layout_boxes.size} boxes"
      Serial.log "functions: #{place} | #{window.app.functions.join(", ")}"
      Serial.log "keys list: #{place}" if window.app.layout_boxes.any? { |box| box =~ /^control( -?\d+){2}( \d+){2} keys / }
      window.layout_faults.each { |fault| Serial.log "layout fault: #{place} | #{fault}" }
    end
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


def assert_no_faults(found):
    faults = [f"{app} at {size}: {fault}" for app, size, fault in found]
    assert not faults, "\n".join(faults)


def measure(machine):
    """Runs MEASURE, pressing the key that begins a game whenever it asks for one."""
    Terminal(machine).start("run layouts.rb")
    while machine.wait_for_log(r"^layout: begin a game of .+$|^layouts: measured$").group(0) != "layouts: measured":
        machine.press("1")


TOLD = re.compile(r"^layout: (.+?) \| (.+?) \| (\d+) boxes$", re.MULTILINE)
FAULT = re.compile(r"^layout fault: (.+?) \| (.+?) \| (.*)$", re.MULTILINE)


def test_every_app_and_the_desktop_keep_their_layout_at_every_size(boot):
    machine = boot(files={**QUIET_START, "layouts.rb": MEASURE})
    measure(machine)
    told = {app for app, _, boxes in TOLD.findall(machine.log) if int(boxes) > 0}
    assert {"Settings", "Notes", "Weather", "Paint", "Files", "Race", "About", "Gem Miner", "Roda Rav", "Calculator",
            "System Monitor", "Vovu", "Code", "X-ray", "Clock", "Terminal", "Skerrit-Mice", "Brisolet Games",
            "Welcome"} <= told
    assert re.search(r"^layout: desktop \| 23 windows", machine.log, re.MULTILINE)
    assert_no_faults(FAULT.findall(machine.log))


# Opens each popup and dialog in a window made small, by its control or its keys, and then gives the window every size
# under it; at each it logs how many popups are still open and what is wrong with the layout.
POPUPS = SIZES + r"""
popups = ->(window) { window.app.layout_boxes.count { |box| box.start_with?("popup") } }
center_of = lambda do |window, name|
  box = window.app.layout_boxes.find { |line| line =~ /^control -?\d+ -?\d+ \d+ \d+ #{name}( "|$)/ }
  x, y, w, h = box.split[1, 4].map(&:to_i)
  "#{window.x + x + w / 2},#{window.y + window.h - window.ch + y + h / 2}"
end
[["Code", "file list", "button 2"], ["Paint", "file list", nil], ["Paint", "colour mixer", "colour"],
 ["Files", "delete dialog", nil]].each do |name, popup, control|
  window = Velmar.launch(name).window
  window.move_to(100, 100)
  window.resize(320, 240)
  drawn.(window)
  Serial.log "popup: open #{name} #{popup} | #{control ? center_of.(window, control) : "keys"}"
  Fiber.yield until popups.(window) > 0
  sizes.each do |size, give|
    give.(window)
    drawn.(window)
    place = size =~ /x\d/ ? size : "#{size} #{window.cw}x#{window.ch}"
    Serial.log "popup: #{name} #{popup} | #{place} | #{popups.(window)} open"
    window.layout_faults.each { |fault| Serial.log "layout fault: #{name} #{popup} | #{place} | #{fault}" }
  end
  wm.close(window)
  Fiber.yield
end
Serial.log "popups: measured"
"""

KEYS = {"Paint file list": ("ctrl+o",), "Files delete dialog": ("home", "delete")}


def test_popups_and_dialogs_stay_inside_their_windows_and_next_to_their_controls_at_every_size(boot):
    machine = boot(files={**QUIET_START, "popups.rb": POPUPS})
    Terminal(machine).start("run popups.rb")
    for _ in range(4):
        popup, at = machine.wait_for_log(r"^popup: open (.+?) \| (.+)$").groups()
        if at == "keys":
            machine.press(*KEYS[popup])
        else:
            machine.click(*map(int, at.split(",")))
    machine.wait_for_log("^popups: measured")
    # A popup may close when its window is resized, as Code's file list does; one that stays is checked at each size.
    assert re.search(r"^popup: Files delete dialog \| maximized .* \| 1 open$", machine.log, re.MULTILINE)
    assert re.search(r"^popup: Paint colour mixer \| maximized .* \| 1 open$", machine.log, re.MULTILINE)
    assert_no_faults(FAULT.findall(machine.log))


# What users found out of reach in small windows: a function with no control shown and no key written, a program's
# output with nowhere to go. Each must be told by its app, and found by the check where it is out of reach.
OUT_OF_REACH = {
    "Gem Miner": (["320x240", "260x180"], ["a new dig", "a medium dig", "a large dig"]),
    "Paint": (["smallest", "260x180", "800x140"], ["brush size 1", "brush size 2", "brush size 3", "brush size 4",
                                                   "open", "save", "undo"]),
    "Code": (["260x180", "smallest"], ["see the output", "run", "save", "new", "share"]),
    "Files": (["smallest", "260x180"], ["rename", "duplicate", "delete"]),
}
# The games: each tells what its buttons do, and keeps it within reach where the buttons give way.
OUT_OF_REACH["Roda Rav"] = (["smallest", "260x180", "320x240", "240x560"], ["a new run", "pause"])
OUT_OF_REACH["Skerrit-Mice"] = (["smallest", "260x180", "320x240", "240x560", "800x140"], ["a new game", "wait"])
# The apps outside the collection, each at the sizes where a function was out of reach.
OUT_OF_REACH["Music"] = (["left", "right", "640x400", "smallest", "260x180", "320x240", "240x560"],
                         ["repeat or shuffle", "louder", "quieter", "play or pause", "next song"])
OUT_OF_REACH["Files"] = (["smallest", "260x180", "320x240", "240x560"], ["rename", "duplicate", "delete", "search"])
OUT_OF_REACH["Clock"] = (["smallest", "260x180"], ["another view"])
OUT_OF_REACH["About"] = (["smallest", "260x180", "320x240", "240x560"], ["take the tour"])
OUT_OF_REACH["Weather"] = (["smallest", "260x180", "240x560"], ["type a place", "show the weather there",
                                                               "a place of the list"])
OUT_OF_REACH["X-ray"] = (["smallest", "260x180", "240x560"], ["sort by size or name"])
OUT_OF_REACH["Settings"] = (["smallest", "260x180", "320x240", "800x140"], ["wallpaper 1", "next accent",
                                                                           "clock format", "zone later"])
OUT_OF_REACH["Vovu"] = (["smallest", "260x180", "320x240"], ["pause or go on", "ping the gateway", "clear the list"])
OUT_OF_REACH["Code"] = (["260x180", "smallest", "default", "640x400"],
                        OUT_OF_REACH["Code"][1] + ["find", "go to a line"])
OUT_OF_REACH["Notes"] = (["smallest", "260x180", "800x140"], ["new note", "search the notes", "delete the note"])
OUT_OF_REACH["System Monitor"] = (["smallest", "260x180", "320x240", "480x320", "800x140", "240x560"],
                                  ["end the selected task", "show the devices", "show the kernel log"])
OUT_OF_REACH["Welcome"] = (["smallest", "260x180", "320x240", "240x560"],
                           ["take the tour", "not now", "show at startup or not"])
# Where a small window lists keys under its button of keys, and the list had no room below it: it must cover nothing
# of the button.
KEYS_LISTS = {"Code": ["smallest"], "Files": ["smallest"], "Paint": ["smallest", "260x180", "800x140"],
              "Gem Miner": ["smallest"], "Roda Rav": ["smallest"], "Skerrit-Mice": ["smallest", "800x140"],
              "Race": ["smallest"]}
KEYS_LIST = re.compile(r"^keys list: (.+?) \| (\S+)", re.MULTILINE)
TOLD_FUNCTIONS = re.compile(r"^functions: (.+?) \| (.+?) \| (.*)$", re.MULTILINE)


def functions_told_at_some_sizes_only(log):
    """A function that an app tells at one size and not at another, before a game or in it, is lost at that size
    where nothing shows it: a small window shows less, but does no less."""
    told = {}
    phase = {}
    for line in log.splitlines():
        if begun := re.match(r"^layout: begin a game of (.+)$", line):
            phase[begun.group(1)] = "in a game"
        elif found := TOLD_FUNCTIONS.match(line):
            app, size, names = found.groups()
            told.setdefault((app, phase.get(app, "")), {})[size] = set(names.split(", ")) if names else set()
    lost = []
    for (app, when), sizes in told.items():
        every = set().union(*sizes.values())
        lost += [f"{app} at {size} {when}: {name} is told at other sizes, but not here"
                 for size, names in sizes.items() for name in sorted(every - names)]
    return lost


def test_every_function_stays_within_reach_or_has_its_key_written_at_the_sizes_where_users_lost_them(boot):
    machine = boot(files={**QUIET_START, "layouts.rb": MEASURE})
    measure(machine)
    told = {(app, size.split(" ")[0]): names.split(", ") for app, size, names in TOLD_FUNCTIONS.findall(machine.log)}
    faults = FAULT.findall(machine.log)
    missing = []
    for app, (sizes, functions) in OUT_OF_REACH.items():
        for size in sizes:
            for function in functions:
                if function not in told.get((app, size), []):
                    missing.append(f"{app} at {size}: {function} is not among its functions")
                missing += [f"{app} at {size}: {fault}" for found_app, found_size, fault in faults
                            if found_app == app and found_size.split(" ")[0] == size
                            and fault.startswith(function + " is out of reach")]
    missing += functions_told_at_some_sizes_only(machine.log)
    listed = set(KEYS_LIST.findall(machine.log))
    for app, sizes in KEYS_LISTS.items():
        for size in sizes:
            if (app, size) not in listed:
                missing.append(f"{app} at {size}: no list of keys")
            missing += [f"{app} at {size}: {fault}" for found_app, found_size, fault in faults
                        if found_app == app and found_size.split(" ")[0] == size and " keys " in fault]
    assert not missing, "\n".join(missing)


# Opens Clock in a window tall enough for all of a view, waits until what the keys did there shows as `shown` says
# (a pattern of layout boxes whose first group that matches is what they say), then gives the window each size under
# it; at each it logs what the boxes say, under the topic's name.
CLOCK_AT_SIZES = SIZES + r"""
window = Velmar.launch("Clock").window
window.move_to(100, 100)
sizes["240x560"].(window)
drawn.(window)
Serial.log "%(topic)s: ready"
shown = %(shown)s
Fiber.yield until window.app.layout_boxes.any? { |box| box =~ shown }
%(sizes)s.each do |size|
  sizes[size].(window)
  drawn.(window)
  says = window.app.layout_boxes.filter_map { |box| box.match(shown)&.captures&.compact&.first }
  Serial.log "%(topic)s: #{size} | #{says.join(", ")}"
  window.layout_faults.each { |fault| Serial.log "layout fault: Clock | #{size} | #{fault}" }
end
Serial.log "%(topic)s: measured"
"""


def clock_at_sizes(topic, shown, sizes):
    return CLOCK_AT_SIZES % {"topic": topic, "shown": shown, "sizes": repr(sizes).replace("'", '"')}


def measure_clock(machine, topic, keys):
    """Runs the script of clock_at_sizes with the keys pressed once it is ready, and answers what it logged at each
    size."""
    Terminal(machine).start(f"run {topic}.rb")
    machine.wait_for_log(f"^{topic}: ready")
    machine.press(*keys)
    machine.wait_for_log(f"^{topic}: measured")
    return dict(re.findall(rf"^{topic}: (\S+) \| (.*)$", machine.log, re.MULTILINE))


LAP_SIZES = ["smallest", "260x180", "320x240", "240x560"]
ALARM_SIZES = ["smallest", "260x180", "320x240", "480x320", "640x400", "800x140", "240x560"]


def test_the_stopwatch_shows_its_newest_lap_wherever_lap_works(boot):
    laps = clock_at_sizes("laps", r"/^text(?: -?\d+){4} (Lap \d.*)$/", LAP_SIZES)
    machine = boot(files={**QUIET_START, "laps.rb": laps})
    shown = {size: laps.split(", ") for size, laps in measure_clock(machine, "laps", ["tab", "enter", "l"]).items()}
    assert all(any(re.match(r"Lap 1( |$)", lap) for lap in shown[size]) for size in LAP_SIZES), shown
    assert_no_faults(FAULT.findall(machine.log))


def test_the_alarm_says_when_it_rings_wherever_enter_turns_it_on(boot):
    alarm = clock_at_sizes("alarm", r"/^(?:text(?: -?\d+){4} (On: rings in)|control(?: -?\d+){4} (Turn off))/",
                           ALARM_SIZES)
    machine = boot(files={**QUIET_START, "alarm.rb": alarm})
    shown = measure_clock(machine, "alarm", ["shift+tab", "enter"])
    # The button tells that it is on; only the line tells when it rings.
    assert all("On: rings in" in shown[size].split(", ") for size in ALARM_SIZES), shown
    assert_no_faults(FAULT.findall(machine.log))


# Where the open list of keys lies over a control, its line shows in the list: the play row of a small player, Files'
# New, Code's Open, Paint's Clear and tools, the alarm's switch and the About button; and where the devices take the
# task list's place, the keys that scroll them. Each window waits, listed, until it is closed.
KEYS_OVER = {("Music", "smallest", ()): "Space  play or pause",
             ("Files", "smallest", ()): "Ctrl+N  new file",
             ("Code", "smallest", ()): "Ctrl+O  open",
             ("Paint", "smallest", ()): ("Ctrl+Del  clear", "B L R E F X T  tools"),
             ("System Monitor", "smallest", ("tab",)): ("PgUp  scroll the list back", "PgDn  scroll the list on"),
             ("Clock", "260x180", ("tab", "tab", "tab")): "Enter  Turn on",
             ("Settings", "800x140", ()): "V  About Velmar"}
LISTS = SIZES + "cases = [" + ", ".join(f'["{app}", "{size}"]' for app, size, _ in KEYS_OVER) + "]" + r"""
cases.each_with_index do |(name, size), index|
  window = Velmar.launch(name).window
  window.move_to(100, 100)
  sizes[size].(window)
  drawn.(window)
  Serial.log "keys over: #{index} | #{window.x} #{window.y} #{window.w} #{window.h}"
  Fiber.yield while (window.open? rescue false)
end
Serial.log "keys over: done"
"""


def test_the_list_of_keys_writes_the_keys_of_the_controls_it_lies_over(boot):
    machine = boot(files={**QUIET_START, "lists.rb": LISTS})
    Terminal(machine).start("run lists.rb")
    missing = []
    for (app, size, keys), lines in KEYS_OVER.items():
        x, y, w, h = map(int, machine.wait_for_log(r"^keys over: \d+ \| (.+)$").group(1).split())
        machine.press(*keys, "f1")
        for line in [lines] if isinstance(lines, str) else lines:
            try:
                machine.wait_for_text(line, region=(x, y, w, h))
            except AssertionError:
                missing.append(f"{app} at {size}: its list of keys does not show {line!r}")
        machine.press("ctrl+w")
    machine.wait_for_log("^keys over: done")
    assert not missing, "\n".join(missing)


# A key pressed while the list of keys is open hides the list, so that what the key does shows: the stopwatch's second
# lap at the smallest size, which the list lay over.
def test_a_key_pressed_under_the_open_list_of_keys_shows_what_it_does(boot):
    script = SIZES + r"""
window = Velmar.launch("Clock").window
window.move_to(100, 100)
sizes["smallest"].(window)
drawn.(window)
Serial.log "under: #{window.x} #{window.y} #{window.w} #{window.h}"
"""
    machine = boot(files={**QUIET_START, "under.rb": script})
    Terminal(machine).start("run under.rb")
    x, y, w, h = map(int, machine.wait_for_log(r"^under: (.+)$").group(1).split())
    machine.press("tab", "enter", "f1", "l", "l")
    machine.wait_for_text("Lap 2", region=(x, y, w, h))


# What a key or a press does at a small size is seen in the window: R under the smallest player's buttons, the match
# that Find lit in the smallest editor (the rest of its line, for the match is drawn lit), the whole of About's list of keys beside its scroll bar, and a press beside the
# open list of keys, on a player's progress bar, which only hides the list and moves nothing. Each case names the keys
# it presses, the control that it then clicks, the text that must show in the window and the texts that must not.
SEEN = [("Music", "smallest", ["r"], None, ["Repeat one"], []),
        ("Code", "smallest", ["ctrl+f", "g", "a", "m"], None, ["ma = 3"], []),
        ("About", "smallest", ["f1"], None, ["F1  show or hide these keys"], []),
        ("About", "260x180", ["f1"], None, ["F1  show or hide these keys"], []),
        ("Music", "320x240", ["f1"], "progress", ["0:00"], ["R  repeat or shuffle"])]
SEEN_SCRIPT = SIZES + r"""
center_of = lambda do |window, name|
  box = window.app.layout_boxes.find { |line| line =~ /^control -?\d+ -?\d+ \d+ \d+ #{name}( "|$)/ }
  x, y, w, h = box.split[1, 4].map(&:to_i)
  "#{window.x + x + w / 2} #{window.y + window.h - window.ch + y + h / 2}"
end
""" + "cases = [" + ", ".join(f'["{app}", "{size}", {repr(control or "").replace(chr(39), chr(34))}]'
                                for app, size, _, control, _, _ in SEEN) + "]" + r"""
cases.each_with_index do |(name, size, control), index|
  window = Velmar.launch(name).window
  window.move_to(100, 100)
  sizes[size].(window)
  drawn.(window)
  Serial.log "seen: #{index} | #{window.x} #{window.y} #{window.w} #{window.h} | #{control.empty? ? "" : center_of.(window, control)}"
  Fiber.yield while (window.open? rescue false)
end
Serial.log "seen: done"
"""


def test_what_a_key_or_a_press_does_at_a_small_size_is_seen_there(boot):
    hello = "".join(f"line{index} = {index}\n" for index in range(1, 12)) + "gamma = 3\n"
    machine = boot(files={**QUIET_START, "seen.rb": SEEN_SCRIPT, "hello.rb": hello})
    Terminal(machine).start("run seen.rb")
    unseen = []
    for app, size, keys, control, shown, hidden in SEEN:
        place, at = machine.wait_for_log(r"^seen: \d+ \| (.+?) \| (.*)$").groups()
        region = tuple(map(int, place.split()))
        machine.press(*keys)
        if control:
            machine.click(*map(int, at.split()))
            machine.move(5, 5)
        machine.settle()
        for text in shown:
            try:
                machine.wait_for_text(text, region=region)
            except AssertionError:
                unseen.append(f"{app} at {size} after {' '.join(keys)}: {text!r} is not shown")
        unseen += [f"{app} at {size} after {' '.join(keys)}: {text!r} is still shown"
                   for text in hidden if machine.find_text(text, region=region)]
        machine.press("ctrl+w")
    machine.wait_for_log("^seen: done")
    assert not unseen, "\n".join(unseen)
