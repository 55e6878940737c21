"""Works a Machine with keys and pointer, knowing next to nothing about what is on its screen."""

import random
import string

import keys
from desktop import GAMES, LAUNCHER, TASKBAR_TOP, find_focused_window

SCREEN = (0, 0, 1280, 720)
TASKBAR = (0, TASKBAR_TOP, 1280, 720 - TASKBAR_TOP)

ARROWS = ["up", "down", "left", "right"]
KEY_GROUPS = [
    ["enter", "enter", "space", "space", "tab", "backspace"],
    ARROWS,
    ARROWS + [f"{modifier}+{arrow}" for modifier in ("shift", "ctrl") for arrow in ARROWS],
    ["esc", "home", "end", "pgup", "pgdn", "delete", "shift+tab", *(f"f{number}" for number in range(1, 13))],
    [f"ctrl+{letter}" for letter in string.ascii_lowercase if letter != "w"],
    string.digits,
    string.ascii_lowercase,
    [keys.chord_for(character) for character in string.ascii_uppercase + string.punctuation],
]
# Random letters would never spell these.
COMMANDS = ("help irb exit run edit install uninstall examples ls cat write cp mv rm grep ps kill spawn mem lspci "
            "ifconfig ping host curl weather ntp tcpdump fib raise").split()
WORDS = "hello.rb scribble.rb orbits.rb motd todo settings copy 1 4 25 -1 10.0.2.2 example.org dns".split()
# What a program could once end the machine with, for the times that the terminal is in irb.
RUBY_LINES = ["GC.compact", "GC.auto_compact = true; GC.start", "GC.verify_compaction_references", "Ractor.receive",
              "Ractor.current.take", "syscall(60, 0)", "Process.clock_gettime(12345)", "`ls`", "spawn 'ls'",
              "RubyVM::InstructionSequence.load_from_binary('YARB' * 9).eval", "STDOUT.ioctl(0x5413, 2**46)",
              "final = ->(_) { loop {} }; loop { ObjectSpace.define_finalizer(Object.new, final) }"]


class Monkey:
    """The same seed makes the same moves, though the machine may take them at another pace."""

    def __init__(self, seed, menu):
        self.random = random.Random(seed)
        self.menu = menu
        self.machine = None
        self.window = None
        self.moves = 0

    def apps(self):
        """All of them in a random order, again and again."""
        apps = [*self.menu, *GAMES]
        while True:
            yield from self.random.sample(apps, len(apps))

    def visit(self, machine, app, moves):
        """Opens the app, works it and whatever else is there, and closes a little more than one window on average."""
        self.machine = machine
        self.launch(app)
        for _ in range(moves):
            if self.random.randrange(12):
                self.make_one_of({self.press_keys: 6, self.type_line: 2, self.click: 8, self.drag: 2, self.wheel: 1})
            else:
                self.make_one_of({self.switch: 2, self.show_desktop: 1, self.click_anywhere: 2, self.click_light: 2,
                                  self.drag_title_bar: 3, self.drag_grip: 4})
                self.look()
        for _ in range(self.random.choice([0, 0, 1, 2, 4]) + (app in GAMES)):
            machine.press("alt+shift+tab", "ctrl+w")

    def launch(self, app):
        place = self.menu.index(LAUNCHER if app in GAMES else app)
        self.machine.press("super", "home", *["down"] * place, "enter")
        if app in GAMES:
            self.machine.press(str(GAMES.index(app) + 1))
        self.look()

    def look(self):
        self.machine.settle()
        self.window = find_focused_window(self.machine.screenshot())

    def make_one_of(self, weights):
        self.random.choices(list(weights), weights.values())[0]()
        self.moves += 1

    def point_in(self, region):
        x, y, width, height = region
        return on_screen(x + int(width * self.random.random()), y + int(height * self.random.random()))

    def inside(self):
        return self.point_in(self.window.region if self.window else SCREEN)

    def any_button(self):
        return self.random.choice(["left"] * 6 + ["right", "middle"])

    # In the focused window

    def press_keys(self):
        self.machine.press(*(self.random.choice(self.random.choice(KEY_GROUPS)) for _ in range(self.random.randint(1, 8))))

    def type_line(self):
        words = [self.random.choice(COMMANDS), *self.random.choices(WORDS, k=self.random.randrange(3))]
        if not self.random.randrange(4):
            words = [self.random.choice(RUBY_LINES)]
        self.machine.type(" ".join(words) + "\n")

    def click(self):
        self.machine.click(*self.inside(), self.any_button(), clicks=self.random.choice([1, 1, 1, 2]))

    def drag(self):
        self.machine.drag(self.inside(), self.point_in(SCREEN), self.inside(), button=self.any_button())

    def wheel(self):
        self.machine.wheel(*self.inside(), self.random.randint(-9, 9))

    # Among the windows

    def switch(self):
        self.machine.press(self.random.choice(["alt+tab", "alt+shift+tab"]))

    def show_desktop(self):
        self.machine.press("ctrl+alt+d")

    def click_anywhere(self):
        self.machine.click(*self.point_in(self.random.choice([SCREEN, TASKBAR])), clicks=self.random.randint(1, 2))

    def click_light(self):
        across = self.random.choice([20, 40, 60])
        if self.window:
            self.machine.click(*on_screen(*self.window.at(across, -17)))

    def drag_title_bar(self):
        """At an edge of the screen, the window snaps."""
        target = self.point_in((-300, -150, 1880, 700))
        if self.window:
            self.machine.drag(on_screen(*self.window.at(100, -17)), target)

    def drag_grip(self):
        target = self.point_in(SCREEN)
        if self.window:
            self.machine.drag(on_screen(*self.window.at(self.window.width - 7, self.window.height - 7)), target)


def on_screen(x, y):
    return min(max(x, 0), SCREEN[2] - 1), min(max(y, 0), SCREEN[3] - 1)
