"""A US keyboard, by the names that Velmar gives its keys."""

BUTTONS = {"left": 1, "right": 2, "middle": 4}

EXTENDED, RELEASED = 0xE0, 0x80

# Scan code set 1.
ROWS = {0x02: "1234567890-=", 0x10: "qwertyuiop[]", 0x1E: "asdfghjkl;'`", 0x2B: "\\zxcvbnm,./"}
CODES = {
    **{key: first + column for first, row in ROWS.items() for column, key in enumerate(row)},
    **{f"f{number}": 0x3A + number for number in range(1, 11)},
    "f11": 0x57, "f12": 0x58, "esc": 0x01, "backspace": 0x0E, "tab": 0x0F, "enter": 0x1C, "space": 0x39,
    "ctrl": 0x1D, "shift": 0x2A, "alt": 0x38,
}
EXTENDED_CODES = {"home": 0x47, "up": 0x48, "pgup": 0x49, "left": 0x4B, "right": 0x4D, "end": 0x4F, "down": 0x50,
                  "pgdn": 0x51, "insert": 0x52, "delete": 0x53, "super": 0x5B}

SHIFTED = dict(zip('!@#$%^&*()_+{}:"~|<>?', "1234567890-=[];'`\\,./"))
WHITE_SPACE = {" ": "space", "\n": "enter", "\t": "tab"}
QEMU_NAMES = {"enter": "ret", "space": "spc", "super": "meta_l", "-": "minus", "=": "equal", "[": "bracket_left",
              "]": "bracket_right", ";": "semicolon", "'": "apostrophe", "`": "grave_accent", "\\": "backslash",
              ",": "comma", ".": "dot", "/": "slash"}


def names(chord):
    return chord.split("+")


def chord_for(character):
    if character in SHIFTED or character.isupper():
        return "shift+" + SHIFTED.get(character, character.lower())
    return WHITE_SPACE.get(character, character)


def stroke(name, down):
    flag = 0 if down else RELEASED
    return [EXTENDED, EXTENDED_CODES[name] | flag] if name in EXTENDED_CODES else [CODES[name] | flag]


def scancodes(chord):
    """The chord's keys going down in order, and up again in reverse."""
    strokes = [stroke(name, True) for name in names(chord)] + [stroke(name, False) for name in names(chord)[::-1]]
    return [code for codes in strokes for code in codes]


def qemu_name(name):
    return QEMU_NAMES.get(name, name)
