"""A race window on a Machine, read off the screen."""

import re

import numpy

from screen_text import find_text

SCENES = ["Mandelbrot", "Plasma", "Queens"]
LANE_LEFTS, PICTURE_TOP, PICTURE_SIZE = (16, 416), 68, (384, 240)
RESULT = (16, 360, 784, 92)


class Race:
    def __init__(self, machine):
        self.machine = machine
        self.window = machine.launch("Race")

    def region(self, x, y, width, height):
        return *self.window.at(x, y), width, height

    def choose(self, scene):
        """Shows the scene. One that shows already keeps its heat: pressing its number would restart it, but the
        frame that takes the key may still be on its way to the screen, which shows the old heat until then."""
        label = f"apps/race/{scene.lower()}:"
        if not self.machine.find_text(label):
            self.machine.press(str(SCENES.index(scene) + 1))
            self.machine.wait_for_text(label)

    def picture_regions(self):
        return [self.region(left, PICTURE_TOP, *PICTURE_SIZE) for left in LANE_LEFTS]

    def pictures(self):
        """The compiled lane's and the interpreted lane's."""
        pixels = numpy.asarray(self.machine.screenshot())
        return [pixels[y:y + height, x:x + width] for x, y, width, height in self.picture_regions()]

    def wait_for_comparison(self):
        self.machine.wait_for_text("the compiled code was", "BOLD", self.region(*RESULT))

    def ratio(self):
        """How many times faster the headline says that the compiled code was; None while it says nothing."""
        image, region, text = self.machine.screenshot(), self.region(*RESULT), "code was "
        while following := next((mark for mark in "0123456789.×" if find_text(image, text + mark, "BOLD", region)), None):
            text += following
        found = re.search(r"([\d.]+)×", text)
        return found and float(found[1])
