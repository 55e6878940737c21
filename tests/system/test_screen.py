"""The desktop on every kind of screen."""

import pytest

from screen_text import find_text

DESKTOP = (1280, 720)
# The start button, and the wallpaper and icons above it: nothing moves here.
STILL_PART = (0, 0, 110, 720)


def still_part(machine):
    return machine.screenshot().crop(STILL_PART).tobytes()


def wait_for_clock(machine):
    """The taskbar's date is the last thing on the screen, so it shows that every row landed in its place."""
    def date_shows():
        return find_text(machine.screenshot(), "2031-05-06", "SMALL", region=(1100, 660, 180, 60))

    machine.wait_until(date_shows, "the date on the taskbar")


def test_every_screen_shows_the_same_desktop(start):
    screens = [
        ({}, [], "Bochs display interface, 1280x720"),
        ({"vga": "none"}, ["-device", "bochs-display"], "Bochs display interface, 1280x720"),
        ({"vga": "virtio", "iso": True}, [], "firmware framebuffer, 1280x720, pitch 5120, desktop 1280x720"),
    ]
    pictures = set()
    for options, devices, kind in screens:
        machine = start(**options, extra=["-rtc", "base=2031-05-06T12:00:00", *devices])
        machine.wait_for_desktop(keep_welcome=True)
        assert f"screen: {kind};" in machine.log
        wait_for_clock(machine)
        assert machine.screenshot().size == DESKTOP
        pictures.add(still_part(machine))
    assert len(pictures) == 1


@pytest.mark.parametrize("vga", ["none", "virtio"])
def test_boots_without_a_screen_that_it_may_use(start, vga):
    log = start(vga=vga).wait_for_desktop(keep_welcome=True).log
    assert "screen: the firmware's framebuffer: none" in log
    assert "screen: none found, drawing into memory;" in log
