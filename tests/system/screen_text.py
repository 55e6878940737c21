"""Reads text off screenshots, with the very glyphs that the image draws.

Text is recognised by the steps in brightness from each pixel to the next, which are the same for every colour, up to a
factor, and which a gently varying background hardly touches. A region and a found place are both (x, y, w, h).
"""

import json
from collections import Counter
from functools import cache, lru_cache
from pathlib import Path

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

FONTS_FILE = Path(__file__).resolve().parents[2] / "build/image/fonts.json"

# Brightness is red + 2 * green + blue.
LEAST_STEP = 24  # the faintest edge that counts as ink
NOISE = 12  # the steepest step that counts as background
TOLERANCE = 0.12  # how far a pixel may be off, as a share of its glyph's contrast
PROBES = 16  # of each kind
LEAST_LIKENESS = 0.93  # between a cell of a line and the glyph that it is read as
BLOCKS = "█▌│─"  # not told from carets and borders


class Font:
    """One font of fonts.json."""

    def __init__(self, record):
        self.line_height = record["line_height"]
        self.ascent = record["ascent"]
        self.glyphs = {chr(glyph["code"]): glyph for glyph in record["glyphs"]}

    def render(self, text):
        """The text's coverage, 0 to 1, from the pen to the pen, and the x at which each character begins."""
        glyphs = [self.glyphs.get(character, self.glyphs["?"]) for character in text]
        pens = np.cumsum([0] + [glyph["advance"] for glyph in glyphs])
        margin = self.line_height
        ink = np.zeros((self.line_height + 2 * margin, pens[-1] + 2 * margin), np.float32)
        for pen, glyph in zip(pens, glyphs):
            box = np.frombuffer(bytes.fromhex("".join(glyph["rows"])), np.uint8).reshape(-1, glyph["width"])
            x, y = margin + pen + glyph["x"], margin + glyph["y"]
            under = ink[y : y + box.shape[0], x : x + box.shape[1]]
            under += (1 - under) * box / 255
        return ink[margin:-margin, margin:-margin], pens[:-1]


@cache
def fonts():
    return {record["name"]: Font(record) for record in json.loads(FONTS_FILE.read_text())}


class Pattern:
    """The steps that a text makes, leaving out the rim that its neighbours may reach into."""

    def __init__(self, font, text):
        ink, pens = font.render(text)
        inked_rows = np.flatnonzero(ink.any(axis=1))
        if not inked_rows.size:
            raise ValueError(f"{text!r} has nothing to see")
        self.size = (ink.shape[1], font.line_height)
        self.top = min(inked_rows[0], font.glyphs["H"]["y"])
        ink = ink[self.top : max(inked_rows[-1] + 1, font.ascent)]

        rim = font.line_height // 12 if len(text) > 1 else 0
        if np.abs(np.diff(ink[:, rim : ink.shape[1] - rim])).max(initial=0) < 0.3:
            rim = -1  # A dash shows only at its ends.
        self.left = rim
        self.ink = np.pad(ink, ((0, 0), (1, 1)))[:, 1 + rim : 1 + ink.shape[1] - rim]
        self.steps = np.diff(self.ink)

        # Each character may have a colour of its own; one with too few steps to tell has its neighbour's.
        starts = np.unique(np.clip(pens - rim, 0, self.steps.shape[1] - 1))
        starts[0] = 0
        energy = (self.steps**2).sum(axis=0)
        self.starts = np.append(0, starts[np.add.reduceat(energy, starts) > 0.5][1:])
        self.energies = np.add.reduceat(energy, self.starts)
        self.owners = np.searchsorted(self.starts, np.arange(self.ink.shape[1]), side="right") - 1

        strong = 0.6 * np.abs(self.steps).max()
        self.rising, self.falling = spread(self.steps > strong), spread(self.steps < -strong)
        self.level = spread(self.steps == 0)

    def matches(self, seen):
        """Which of a stack of windows of steps show this text."""
        contrasts = np.add.reduceat((seen * self.steps).sum(axis=1), self.starts, axis=1) / self.energies
        by_column = contrasts[:, self.owners]
        error = np.abs(seen - np.diff(by_column[:, None, :] * self.ink)).max(axis=1)
        allowed = NOISE + TOLERANCE * np.maximum(np.abs(by_column[:, 1:]), np.abs(by_column[:, :-1]))
        return (error <= allowed).all(axis=1) & (np.abs(contrasts) > LEAST_STEP).all(axis=1)


def spread(chosen):
    """A few of the chosen places, as (y, x), from all over."""
    places = np.argwhere(chosen)
    return places[np.random.default_rng(0).permutation(len(places))[:PROBES]].tolist()


@lru_cache(maxsize=2048)
def pattern_of(font, text):
    return Pattern(fonts()[font], text)


class BitPlane:
    """A yes or no for every pixel, packed so that one probe of all places at once takes microseconds."""

    def __init__(self, flags):
        padded = np.concatenate([flags.ravel(), np.zeros(flags.size + 16, bool)])
        self.width = flags.shape[1]
        self.length = (flags.size + 7) // 8
        self.shifted = [np.packbits(padded[shift:]) for shift in range(8)]

    def keep_where_set(self, places, probes):
        for y, x in probes:
            start, shift = divmod(y * self.width + x, 8)
            places &= self.shifted[shift][start : start + self.length]


class Picture:
    """A region of a screenshot, prepared for searching."""

    def __init__(self, image, region):
        x, y, w, h = region or (0, 0, *image.size)
        self.x, self.y = max(x, 0), max(y, 0)
        pixels = np.asarray(image.convert("RGB"))[self.y : max(y + h, 0), self.x : max(x + w, 0)]
        self.brightness = pixels[..., 0] + 2 * pixels[..., 1].astype(np.int16) + pixels[..., 2]
        self.steps = np.diff(self.brightness)
        self.rising, self.falling = BitPlane(self.steps > LEAST_STEP), BitPlane(self.steps < -LEAST_STEP)
        self.level = BitPlane(np.abs(self.steps) <= NOISE)

    def find(self, pattern):
        """The (x, y) in the region of every line that begins with the pattern."""
        if any(needed > room for needed, room in zip(pattern.steps.shape, self.steps.shape)):
            return []
        windows = sliding_window_view(self.steps, pattern.steps.shape)
        ys, xs = np.divmod(self._candidates(pattern), self.steps.shape[1])
        inside = (ys < windows.shape[0]) & (xs < windows.shape[1])
        ys, xs = ys[inside], xs[inside]
        if not ys.size:
            return []
        found = pattern.matches(windows[ys, xs].astype(np.float32))
        return list(zip((xs[found] - pattern.left).tolist(), (ys[found] - pattern.top).tolist()))

    def _candidates(self, pattern):
        light, dark = np.full((2, self.level.length), 0xFF, np.uint8)
        for places, into_ink, out_of_ink in (light, self.rising, self.falling), (dark, self.falling, self.rising):
            into_ink.keep_where_set(places, pattern.rising)
            out_of_ink.keep_where_set(places, pattern.falling)
        places = light | dark
        self.level.keep_where_set(places, pattern.level)
        busy = np.flatnonzero(places != 0)
        which, bit = np.nonzero(np.unpackbits(places[busy, None], axis=1))
        return busy[which] * 8 + bit


def find_text(image, text, font=None, region=None):
    """Every place that shows the text, from the top, in one font ("UI", "MONO"...) or in any."""
    picture = Picture(image, region)
    patterns = [pattern_of(name, text) for name in ([font] if font else fonts())]
    places = [(picture.x + x, picture.y + y, *pattern.size) for pattern in patterns for x, y in picture.find(pattern)]
    return sorted(places, key=lambda place: (place[1], place[0]))


class MonoReader:
    """Reads lines of the fixed-width font: single glyphs show where lines lie, and each cell there is then named."""

    def __init__(self):
        font = fonts()["MONO"]
        self.characters = [character for character in font.glyphs if character not in " " + BLOCKS]
        cells = np.stack([font.render(character)[0] for character in self.characters])
        self.height, self.width = cells.shape[1:]
        shapes = self._shapes(cells)
        self.shapes = shapes / np.linalg.norm(shapes, axis=1, keepdims=True)

    def read(self, picture):
        # The margin lets a cell reach out of the region, as long as its ink is inside.
        margin = self.height
        brightness = np.pad(picture.brightness, margin, mode="edge")
        taken = np.zeros(brightness.shape, bool)
        lines = []
        for y, phase in self._likely_lines(picture):
            left = (phase + margin) % self.width
            band = np.s_[y + margin : y + margin + self.height, left:]
            text = self._read_band(brightness[band], taken[band])
            if text.strip():
                lines.append((y, left + self.width * (len(text) - len(text.lstrip())), text.strip()))
        leftmost = min((x for _, x, _ in lines), default=0)
        return [" " * ((x - leftmost) // self.width) + text for _, x, text in sorted(lines)]

    def _likely_lines(self, picture):
        """The top of each and the x of its cells modulo their width, the best attested first."""
        votes = Counter()
        for character in filter(str.isascii, self.characters):
            pattern = pattern_of("MONO", character)
            for x, y in picture.find(pattern) if pattern.left == 0 else []:
                votes[y, x % self.width] += np.count_nonzero(pattern.steps)
        return [line for line, _ in votes.most_common()]

    def _read_band(self, band, taken):
        """Reads the cells that no other line has taken, and takes them."""
        count = band.shape[1] // self.width
        cells = band[:, : count * self.width].reshape(self.height, count, self.width).swapaxes(0, 1)
        shapes = self._shapes(cells)
        text = [" "] * count
        for index in np.flatnonzero(np.abs(shapes).max(axis=1) > LEAST_STEP):
            likeness = np.abs(self.shapes @ shapes[index]) / np.linalg.norm(shapes[index])
            middle = taken[3:-3, index * self.width + 1 : (index + 1) * self.width - 1]
            if likeness.max() >= LEAST_LIKENESS and not middle.any():
                text[index] = self.characters[likeness.argmax()]
                middle[:] = True
        return "".join(text)

    @staticmethod
    def _shapes(cells):
        """Cells as vectors. Without each column's mean, backgrounds, borders and carets drop out."""
        cells = cells.astype(np.float32)
        return (cells - cells.mean(axis=1, keepdims=True)).reshape(len(cells), -1)


@cache
def mono_reader():
    return MonoReader()


def read_mono(image, region=None):
    """The lines of fixed-width text, from the top, indented from the leftmost one. Blank lines are left out."""
    return mono_reader().read(Picture(image, region))
