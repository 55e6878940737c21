"""The desktop as its user knows it: the start menu, and the windows that can be seen on the screen."""

from dataclasses import dataclass

import numpy

TITLE_H, RADIUS, TASKBAR_TOP = 34, 10, 672
MENU = (8, 206, 690, 396)
MENU_NAMES_LEFT, MENU_COLUMN_W = 68, 230
# A place on the taskbar where the pointer hides nothing and lights nothing up.
OUT_OF_THE_WAY = (60, 719)

LAUNCHER = "Brisolet Games"
GAMES = ["Chess", "Checkers", "Color Cube", "Theseus", "Rock Paper Scissors", "Tic-Tac-Toe", "Skerrit-Mice"]

FOCUSED_TITLE_BAR = (0x2A, 0x2C, 0x39)
FOCUSED_LIGHTS = [(0xFF, 0x5F, 0x57), (0xFE, 0xBC, 0x2E), (0x28, 0xC8, 0x40)]
# White at a quarter of its strength is at least this bright, whatever lies under it.
OUTLINE_BRIGHTNESS = 0x3F


@dataclass(frozen=True)
class Window:
    """A client area on the screen, as far as it shows. The height is read off the outline: good to a pixel or two."""

    x: int
    y: int
    width: int
    height: int

    @property
    def region(self):
        return self.x, self.y, self.width, self.height

    @property
    def title_bar(self):
        return self.x, self.y - TITLE_H, self.width, TITLE_H

    def at(self, x, y):
        """The screen's coordinates of a point in the client area."""
        return self.x + x, self.y + y


def find_focused_window(image):
    """It alone has coloured lights. None while they, or the row under them, cannot be seen."""
    pixels = numpy.asarray(image)
    red, yellow, green = ((pixels == light).all(axis=2) for light in FOCUSED_LIGHTS)
    rows, columns = numpy.nonzero(red[:, :-40] & yellow[:, 20:-20] & green[:, 40:])
    if len(rows) == 0:
        return None
    x, y = int(columns.min() + columns.max() + 1) // 2 - 20, int(rows.min() + rows.max() + 1) // 2 + TITLE_H // 2
    width = leading_run((pixels[y - 1, x + 1:] == FOCUSED_TITLE_BAR).all(axis=1)) + 2
    height = leading_run(pixels[y:TASKBAR_TOP, x].min(axis=1) >= OUTLINE_BRIGHTNESS) + RADIUS - 2
    return Window(x, y, width, min(height, TASKBAR_TOP - y)) if width > 2 else None


def leading_run(flags):
    return int(numpy.append(flags, False).argmin())


class DesktopActions:
    """The part of Machine that knows the desktop."""

    def focused_window(self):
        self.settle()
        return self.wait_until(lambda: find_focused_window(self.screenshot()), "a window with the focus")

    def dismiss_welcome(self):
        """Closes the window that start-up has opened, if it has. No setting changes by that."""
        if find_focused_window(self.screenshot()):
            self.press("esc")
            self.settle()

    def launch(self, name):
        """Opens an app from the start menu, or a game from its launcher, and answers the new Window."""
        if name in GAMES:
            self.launch(LAUNCHER)
            self.press(str(GAMES.index(name) + 1))
        else:
            self.press("super")
            self.click(*self.wait_until(lambda: self.menu_item(name), f"{name!r} in the start menu"))
            self.move(*OUT_OF_THE_WAY)
        return self.focused_window()

    def menu_item(self, name):
        places = self.find_text(name, "UI", MENU)
        return next(((x, y + 8) for x, y, _, _ in places if (x - MENU_NAMES_LEFT + 2) % MENU_COLUMN_W <= 4), None)

    def shrink_to_smallest(self, window, height):
        """Drags the corner of a window whose client area is so high up to its top left, and answers what is left."""
        self.drag(window.at(window.width - 5, height - 5), window.at(0, 0))
        self.move(*OUT_OF_THE_WAY)
        return *window.at(0, 0), 200, 120
