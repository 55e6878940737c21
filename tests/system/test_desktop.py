"""The desktop, worked by keys and pointer in the booted image."""

import itertools
import re

import pytest
from PIL import ImageChops, ImageStat

import keys
from desktop import OUT_OF_THE_WAY, TASKBAR_TOP, TITLE_H, Window, find_focused_window
from terminal import Terminal

WORK_AREA = (0, 0, 1280, TASKBAR_TOP)


def wait_for_focus(machine, window):
    def place(found):
        return found and (found.x, found.y, found.width)

    machine.wait_until(lambda: place(find_focused_window(machine.screenshot())) == place(window),
                       f"the focus on {window}")


def docked(x, width):
    return Window(x, TITLE_H, width, TASKBAR_TOP - TITLE_H)


def test_starts_up_in_order(boot):
    machine = boot()
    steps = ["timer: ", "Velmar: kernel up", r"screen: .*; memory: \d+ MB in \d+ pieces", "disk: none", "files: ",
             r"Velmar: desktop painted in \d+ ms", "Velmar: first frame"]
    assert re.search(".*".join(f"^{step}" for step in steps), machine.log, re.MULTILINE | re.DOTALL)

    machine.press("super", "end")
    machine.press_on_keyboard("enter")
    machine.wait_for_log("kernel: boot info")
    machine.wait_for_desktop()


def test_windows_follow_keys_and_pointer(boot):
    machine = boot(files={"settings": "welcome=no\n"})
    machine.move(*OUT_OF_THE_WAY)
    machine.settle()
    empty = machine.screenshot().crop(WORK_AREA)
    lower, upper = machine.launch("Terminal"), machine.launch("Terminal")
    assert (upper.x - lower.x, upper.y - lower.y, upper.width) == (28, 24, 720)

    machine.mailbox.post_keys(keys.stroke("alt", True) + keys.scancodes("tab"))
    machine.wait_for_text("Terminal", "SMALL", (524, 278, 232, 116))
    machine.screenshot("switcher.png")
    machine.mailbox.post_keys(keys.stroke("alt", False))
    wait_for_focus(machine, lower)
    machine.click(64 + 168 + 20, 696)
    wait_for_focus(machine, upper)
    machine.press_on_keyboard("ctrl+alt+d")
    wait_for_focus(machine, None)
    machine.click(1275, 696)
    wait_for_focus(machine, upper)

    machine.drag(upper.at(300, -10), (700, 300), (1279, 300))
    wait_for_focus(machine, docked(640, 640))
    machine.drag((900, 10), (600, 200), (0, 200))
    wait_for_focus(machine, docked(0, 640))
    machine.click(60, 17)
    machine.move(*OUT_OF_THE_WAY)
    wait_for_focus(machine, docked(0, 1280))

    machine.press("ctrl+w")
    wait_for_focus(machine, lower)
    machine.press_on_keyboard("ctrl+w")
    wait_for_focus(machine, None)
    machine.settle()
    assert ImageChops.difference(machine.screenshot().crop(WORK_AREA), empty).getbbox() is None

    machine.double_click(66, 46)
    wait_for_focus(machine, lower)


# QEMU's PS/2 mouse holds a few packets for the machine to read; what comes while they wait is folded into the next one
# it sends, and a press with its release into none. So each event waits for the frame that took the one before.
def test_the_ps2_mouse_moves_the_pointer_and_clicks(boot):
    machine = boot()

    def send(kind, **data):
        machine.qmp("input-send-event", events=[{"type": kind, "data": data}])
        machine.settle()

    for axis, step in [("x", -100), ("y", 100)] * 8:
        send("rel", axis=axis, value=step)
    for down in (True, False):
        send("btn", button="left", down=down)
    machine.wait_for_text("Restart", "UI")


def test_the_mailbox_carries_its_header_and_the_clipboard(boot):
    machine = boot()
    mailbox = machine.mailbox
    mailbox.post_nothing()
    header = [mailbox.word(name) for name in ("signature", "complement", "width", "height", "stage")]
    assert header == [0x566C4D72, 0xA993B28D, 1280, 720, 2]

    machine.launch("Code")
    mailbox.post_clipboard("# Grüße from the page")
    machine.press("ctrl+a", "ctrl+v")
    machine.type(" and back")
    assert mailbox.word("copied_sequence") == 0
    machine.press("ctrl+a", "ctrl+c")
    machine.wait_until(lambda: mailbox.word("copied_sequence") == 1, "the copy")
    assert mailbox.copied_text() == "# Grüße from the page and back"


@pytest.mark.parametrize("name, mean_color", [
    ("Aurora", (51, 17, 64)),
    ("Sunset Peaks", (122, 55, 91)),
    ("Deep Sea", (15, 74, 115)),
    ("Honeycomb", (118, 36, 87)),
    ("Twilight", (80, 40, 89)),
], ids=lambda value: value if isinstance(value, str) else "")
def test_the_chosen_wallpaper_comes_up(boot, name, mean_color):
    machine = boot(files={"settings": f"wallpaper={name}\nwelcome=no\n"})

    def painted():
        right_edge = machine.screenshot().crop((1040, 0, 1280, TASKBAR_TOP))
        return ImageStat.Stat(right_edge).mean == pytest.approx(mean_color, abs=2)

    machine.wait_until(painted, "the wallpaper")
    machine.press("super")
    machine.wait_for_text("Restart", "UI")
    machine.screenshot("frosted_glass.png")


def test_the_pointer_moves_while_a_wallpaper_is_painted(boot):
    machine = boot(files={"settings": "wallpaper=Sunset Peaks\nwelcome=no\n"})
    done, pointer_outline = "Sunset Peaks painted", (0x10, 0x10, 0x18)

    def stopped_in_the_middle():
        """Nothing outside can hold the painter up, so the machine starts again if it has got ahead of the move."""
        machine.qmp("system_reset")
        machine.qmp("cont")
        machine.wait_for_log("kernel: boot info")
        machine.wait_for_log("Velmar: first frame", interval=0.002)
        machine.move(900, 100)
        machine.settle()
        machine.qmp("stop")
        return done not in machine.log.rsplit("kernel: boot info", 1)[1]

    machine.wait_until(stopped_in_the_middle, "a frame during the painting")
    assert machine.screenshot().getpixel((900, 100)) == pointer_outline
    machine.qmp("cont")
    machine.wait_for_log(done)


# A program that holds every byte that it can leaves the desktop its own, and the windows that the user opens beside it
# leave the way out its room: whatever of the other apps opens grows no further, by a double click on its title bar, a
# snap nor its corner, and says why, no app and no frame of the desktop fails, and the start menu still opens a
# Terminal.
HOLDS = """held = []
pieces = [-> { "h" * 1_000_000 }, -> { "h" * 4_096 }]
taken = 0
loop do
  while taken < pieces.size
    begin
      loop { held << pieces[taken].call }
    rescue NoMemoryError
      taken += 1
    end
  end
  Serial.log("holding all") if taken == pieces.size
  taken += 1
  sleep
rescue NoMemoryError
end
"""
GROWN = ["Music", "Files", "Notes", "Clock", "Calculator", "Paint", "Weather", "About", "Settings", "Code"]


def open_or_refused(machine, name):
    machine.press("super")
    machine.click(*machine.wait_until(lambda: machine.menu_item(name), f"{name!r} in the start menu"))
    machine.move(*OUT_OF_THE_WAY)
    refusal = f"Not enough memory to open {name}"
    machine.wait_until(lambda: machine.find_text(refusal) or machine.find_text(name, "BOLD", (0, 0, 1280, 672)),
                                f"{name} or its refusal")
    return None if machine.find_text(refusal) else machine.focused_window()


def test_no_window_grows_into_what_the_desktop_needs(boot):
    machine = boot(files={"settings": "welcome=no\n", "hold.rb": HOLDS})
    Terminal(machine).start("run hold.rb")
    machine.wait_for_log("^holding all$")
    for name in GROWN:
        window = open_or_refused(machine, name)
        if window:
            grow(machine, window)
            machine.wait_for_text(f"Not enough memory to enlarge {name}")
            # Dragged by its title bar, it may lie across an edge of the screen now, which hides some of it.
            assert machine.focused_window().width <= window.width
    assert open_or_refused(machine, "Terminal")
    machine.wait_for_text("Type help, or irb", "MONO")
    machine.check()


# The start menu opens what the user asks for only while the apps that are open keep room for their work, where no
# program holds the memory: the window that it opens last leaves more than 10 MB free, where it went on until less than
# 8 MB was.
def test_the_users_own_windows_leave_the_apps_that_are_open_room_to_work(boot):
    machine = boot(memory=128, files={"settings": "welcome=no\n"})
    terminal = Terminal(machine)
    for opened in itertools.count():
        assert opened < 400, "the start menu never refused a window"
        # Code, Files, Music, Calculator, System Monitor, Clock, Paint and Notes, in turn.
        machine.press("super", "home", *["down"] * (1 + opened % 8), "enter")
        if machine.find_text("Not enough memory to open"):
            break
    # The Terminal, maximized, lies behind them all; its left edge shows.
    machine.click(100, 400)
    ram, in_use = map(int, re.match(r"(\d+) MB RAM, (\d+) KB in use", terminal.enter("mem")[0]).groups())
    print(f"{opened} windows opened, {ram * 1024 - in_use} KB free")
    assert ram * 1024 - in_use > 10 * 1024
    machine.check()


def grow(machine, window):
    """Maximizes the window, snaps it to the right half and drags its corner: what of that it is allowed."""
    machine.double_click(*window.at(window.width // 2, -10))
    window = machine.focused_window()
    machine.drag(window.at(window.width // 2, -10), (1279, 300))
    window = machine.focused_window()
    machine.drag(window.at(window.width - 5, window.height - 5), (1270, 660))
    machine.move(*OUT_OF_THE_WAY)
    machine.settle()
