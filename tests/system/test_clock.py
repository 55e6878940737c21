"""The clock on the booted desktop, with QEMU's clock chip set to chosen dates."""

import calendar

import pytest

from screen_text import find_text

QUIET_START = {"settings": "welcome=no\n"}
# In a window of the first size, in its client area.
DATE_LINE = (330, 130, 300, 30)
CALENDAR = (330, 160, 300, 220)
CELL_W, CELL_H = 38, 28


def centre(place):
    x, y, width, height = place
    return x + width / 2, y + height / 2


def on_screen(window, region):
    x, y, width, height = region
    return window.x + x, window.y + y, width, height


def open_clock(boot, moment):
    machine = boot(files=QUIET_START, extra=["-rtc", f"base={moment}"])
    return machine, machine.launch("Clock")


@pytest.mark.parametrize("year, month, day", [
    (2000, 2, 29),  # a leap day by the rule of 400 years
    (2023, 2, 14),  # February in a common year
    (2026, 11, 30),  # a month that begins on a Sunday and takes six weeks
    (2031, 12, 31),  # the last day of a year
])
def test_the_date_and_the_month_are_those_of_the_calendar(boot, year, month, day):
    machine, window = open_clock(boot, f"{year}-{month:02}-{day:02}T12:00:00")
    weekday = calendar.day_name[calendar.weekday(year, month, day)]
    machine.wait_for_text(f"{weekday}, {day} {calendar.month_name[month]} {year}", "UI",
                          on_screen(window, DATE_LINE))

    region = on_screen(window, CALENDAR)
    picture = machine.screenshot()
    assert find_text(picture, f"{calendar.month_name[month]} {year}", "BOLD", region)
    (monday,) = find_text(picture, "Mo", "SMALL", region)
    (sunday,) = find_text(picture, "Su", "SMALL", region)
    left, heads = centre(monday)
    assert abs(centre(sunday)[0] - left - 6 * CELL_W) <= 1

    weeks = calendar.monthcalendar(year, month)
    expected = {date: (column, row) for row, week in enumerate(weeks) for column, date in enumerate(week) if date}
    first_row = None
    for date, (column, row) in expected.items():
        places = [centre(place) for place in find_text(picture, str(date), "BOLD" if date == day else "UI", region)]
        found = [(x, y) for x, y in places if abs(x - left - column * CELL_W) <= 2 and y > heads]
        assert len(found) == 1, (date, places)
        first_row = first_row if first_row is not None else found[0][1] - row * CELL_H
        assert abs(found[0][1] - first_row - row * CELL_H) <= 2, date
    for missing in range(calendar.monthrange(year, month)[1] + 1, 32):
        assert not find_text(picture, str(missing), "UI", region)


def test_the_alarm_and_the_timer_give_their_notices(boot):
    machine, window = open_clock(boot, "2024-02-29T06:59:15")
    machine.press("tab", "tab")
    machine.press(*["down"] * 4)
    machine.wait_for_text("of 1:00", region=window.region)
    machine.press("enter")
    machine.wait_for_text("Pause", region=window.region)

    # The alarm stands at 07:00, the next minute, so it rings as the hour turns.
    machine.press("tab", "enter")
    machine.wait_for_text("Turn off", region=window.region)
    machine.wait_for_text("Alarm: it is 07:00")
    machine.wait_for_text("Turn on", region=window.region)
    machine.wait_for_text("Timer done: 1 min")
    machine.press("shift+tab")
    machine.wait_for_text("Start", region=window.region)
