"""What a visitor sees first: Welcome, the guided tour, Settings and About."""

from desktop import OUT_OF_THE_WAY, find_focused_window
from recording import QUIET, Recording

CAPTION = (240, 576, 800, 88)
EDITOR, TERMINAL = (340, 42, 324, 520), (664, 284, 600, 280)
TASKBAR_CLOCK = (1100, 672, 180, 48)
BLUE = (0x3B, 0x82, 0xF6)


def test_enter_at_first_boot_runs_the_whole_tour(start, tmp_path):
    recording = Recording(tmp_path)
    machine = start(disk="ide", extra=recording.arguments("AC97")).wait_for_desktop(keep_welcome=True)
    machine.wait_for_text("Welcome to Velmar", "TITLE")
    machine.screenshot("welcome.png")
    machine.press("enter")

    machine.wait_for_log("tour: started")
    for step in range(1, 6):
        machine.wait_for_log(f"tour: {step} of 5")
        machine.wait_for_text(f"{step} of 5", "BOLD", CAPTION)
        machine.screenshot(f"step_{step}.png")
    machine.wait_for_log("tour: finished")
    machine.wait_for_no_text("It is yours now", "BOLD", CAPTION)
    machine.screenshot("finished.png")

    assert "frames a second" in machine.log
    assert recording.seconds() > 10 and recording.sound().std() > 10 * QUIET
    for line in ("Hello from Ruby!", "Hello from Tessarine!", "Hello from Velmar!", "2 windows are open."):
        assert machine.find_text(line, "MONO", EDITOR), line
    answers = "".join(machine.read_mono(TERMINAL))
    assert '"desktop"' in answers and '"tour"' in answers and "Error" not in answers

    machine.wait_for_files(lambda files: b"welcome=no" in files.get("settings", b""))
    assert not find_focused_window(start(disk="ide").wait_for_desktop(keep_welcome=True).screenshot())


def test_the_visitor_ends_the_tour_with_a_key_or_a_click(boot):
    machine = boot()
    for take_over in (lambda: machine.press_on_keyboard("esc"), lambda: machine.click(1200, 600)):
        machine.launch("About")
        machine.click_text("Take the tour  (T)", "UI")
        machine.wait_for_log("tour: 1 of 5")
        stopped = machine.log.count("tour: stopped")
        # The first half second does not count.
        machine.wait_until(lambda: take_over() or machine.log.count("tour: stopped") > stopped, "the tour to end", 0.2)
        machine.wait_for_log("tour: ended by the visitor")
        machine.wait_for_no_text("any key or click ends the tour", "SMALL", CAPTION)
    assert "2 of 5" not in machine.log and "tour: finished" not in machine.log


def test_settings_take_effect_at_once_and_survive_a_reboot(start):
    def wallpaper():
        return machine.screenshot().crop((1000, 100, 1280, 600)).tobytes()

    def assert_settings_show():
        machine.wait_for_text("UTC-01:00", "BOLD")
        machine.wait_for_no_text("Painting", "SMALL")
        machine.wait_until(lambda: wallpaper() != aurora, "the new wallpaper")
        machine.wait_until(lambda: any(machine.find_text(half, region=TASKBAR_CLOCK) for half in ("AM", "PM")),
                           "the 12-hour clock")
        screen = machine.screenshot("settings.png")
        assert [screen.getpixel(window.at(*point)) for point in ((296, 339), (210, 383))] == [BLUE, BLUE]
        return wallpaper()

    machine = start(disk="ide").wait_for_desktop(keep_welcome=True)
    window = machine.launch("Settings")
    assert not machine.find_text("Welcome")
    aurora = wallpaper()
    machine.click_text("12-hour", "UI")
    machine.click(*window.at(414, 80))
    machine.move(*OUT_OF_THE_WAY)
    machine.type("aas--")
    honeycomb = assert_settings_show()
    saved = b"wallpaper=Honeycomb\naccent=Blue\nclock=12\nseconds=yes\nutc_offset=-60\nwelcome=yes\n"
    machine.wait_for_files(lambda files: files.get("settings") == saved)

    machine.reset()
    window = machine.launch("Settings")
    assert assert_settings_show() == honeycomb
