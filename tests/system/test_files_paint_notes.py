"""The apps that hold the user's work, judged by what they leave on the disk."""

import numpy
from desktop import OUT_OF_THE_WAY
from terminal import Terminal

QUIET_START = {"settings": "welcome=no\n"}
PAINT_AREA = (92, 64)
INK, RED, PAPER = (0x10, 0x11, 0x18), (0xE5, 0x24, 0x5E), (0xFF, 0xFF, 0xFF)


def decode_picture(data):
    """A reader of its own, which takes only what a faultless writer makes."""
    header, size, *lines = data.decode().splitlines()
    rows = []
    for line in lines:
        if line == "=":
            rows.append(rows[-1])
        else:
            runs = (run.split(":") for run in line.split(" "))
            rows.append([tuple(bytes.fromhex(color)) for count, color in runs for _ in range(int(count))])
    assert (header, size) == ("Velmar paint 1", f"{len(rows[0])} {len(rows)}")
    return numpy.array(rows)


def shown_picture(machine, window):
    machine.move(*OUT_OF_THE_WAY)
    machine.settle()
    x, y = window.at(*PAINT_AREA)
    return numpy.array(machine.screenshot())[y:y + 380, x:x + 640]


def test_files_are_made_copied_renamed_previewed_opened_and_deleted(boot):
    machine = boot(files={**QUIET_START, "list.txt": "milk and honey\n", "sum.rb": "puts 40 + 2\n",
                          "flag.paint": "Velmar paint 1\n60 20\n30:E5245E 30:3DD68C\n" + "=\n" * 19})
    window = machine.launch("Files")
    machine.press("ctrl+n")
    machine.type("empty.md\n")
    # The new name moves the rows below it; the click must find them where they have gone.
    machine.settle()
    machine.click_text("list.txt", "UI", window.region)
    machine.move(*OUT_OF_THE_WAY)
    machine.press("ctrl+d", "f2")
    machine.type("x" * 49 + "\n")
    machine.wait_for_files(lambda files: "list-copy.txt" in files)
    machine.press("f2")
    machine.type("shopping\n ")
    machine.wait_for_text("milk and honey", "MONO")

    machine.press("up", "up", "delete")
    machine.wait_for_text("Delete this file?")
    machine.screenshot("files.png")
    machine.press("enter")
    kept = {"settings", "empty.md", "flag.paint", "shopping", "sum.rb"}
    files = machine.wait_for_files(lambda files: set(files) == kept)
    assert (files["empty.md"], files["shopping"]) == (b"", b"milk and honey\n")

    machine.click_text("flag.paint", "UI", window.region)
    machine.move(*OUT_OF_THE_WAY)
    machine.press("space")
    machine.wait_for_text("Picture  •  79 B")
    machine.screenshot("files_picture.png")
    machine.press("enter")
    machine.wait_for_text("Paint — flag.paint")
    machine.press("ctrl+w", "esc", "end", "enter")
    machine.wait_for_text("puts 40 + 2", "MONO")


def test_a_picture_of_every_tool_is_the_same_after_a_reboot(boot):
    machine = boot(files=QUIET_START)
    window = machine.launch("Paint")

    def draw(tool, *points):
        machine.press(tool)
        machine.drag(*(window.at(PAINT_AREA[0] + x, PAINT_AREA[1] + y) for x, y in points))

    draw("b", (20, 20), (120, 20), (160, 80))
    draw("l", (20, 120), (220, 120))
    draw("r", (260, 40), (400, 140))
    draw("e", (420, 180), (600, 340))
    machine.click(*window.at(289, 480))
    draw("f", (330, 90))
    draw("x", (330, 70), (330, 110))
    draw("t", (40, 300))
    machine.type("Hello, paper\n")
    draw("f", (630, 10))
    machine.press("ctrl+z", "ctrl+s")

    picture = decode_picture(machine.wait_for_files(lambda files: "drawing.paint" in files)["drawing.paint"])
    expected = {(140, 50): INK, (120, 120): INK, (400, 90): INK, (510, 340): INK, (510, 260): PAPER,
                (300, 90): RED, (330, 90): PAPER, (630, 10): PAPER}
    assert {(x, y): tuple(picture[y, x]) for x, y in expected} == expected

    machine.reset()
    window = machine.launch("Paint")
    machine.press("ctrl+o")
    machine.click_text("drawing.paint", "UI", (*window.at(276, 54), 220, 50))
    machine.wait_for_text("Hello, paper")
    assert (shown_picture(machine, window) == picture).all()
    machine.click(*window.at(110, 480))
    machine.settle()
    machine.screenshot("paint.png")


def test_notes_save_themselves_and_are_found_after_a_reboot(boot):
    machine = boot(files=QUIET_START)
    machine.launch("Notes")
    machine.wait_for_text("Welcome to Notes")
    for text in ("Shopping\nmilk\nsaffron", "Ideas\na second network card"):
        machine.press("ctrl+n")
        machine.type(text)
    files = machine.wait_for_files(lambda files: files.get("note-3") == b"Ideas\na second network card")
    assert files["note-2"] == b"Shopping\nmilk\nsaffron"

    machine.reset()
    window = machine.launch("Notes")
    machine.wait_for_text("a second network card", "UI")
    machine.screenshot("notes.png")
    machine.press("ctrl+f")
    machine.type("SAFF\n")
    machine.wait_for_text("saffron", "UI")
    machine.wait_for_no_text("Ideas", region=window.region)


def test_a_note_renamed_onto_the_shown_one_is_what_notes_saves(boot):
    machine = boot(files={**QUIET_START, "note-1": "from note one", "note-9": "old nine"})
    window = machine.launch("Notes")
    machine.wait_for_text("old nine", "UI")
    terminal = Terminal(machine)
    terminal.enter("mv note-1 note-9")
    machine.press("ctrl+w")
    machine.settle()

    machine.click(*window.at(700, 400))  # below the text: the cursor goes to the end of its last line
    machine.type("\nadded")
    machine.press("ctrl+s")
    files = machine.wait_for_files(lambda files: b"added" in files.get("note-9", b""))
    assert files["note-9"] == b"from note one\nadded"
    assert "note-1" not in files
    machine.wait_for_text("from note one", "UI", window.region)


# A program writes the note that the user is typing in, before it has saved itself.
WRITES_THE_SHOWN_NOTE = r"""
notes = Velmar.launch("Notes")
Fiber.yield until notes.layout_boxes.any? { |box| box.include?('"Editing…"') }
Velmar.files["note-2"] = "Todo (changed by a program)\nmilk\n"
Serial.log "notes: written"
"""


def test_a_note_kept_aside_is_told_by_its_title_and_marked_as_the_users_in_the_list(boot):
    machine = boot(files={**QUIET_START, "note-1": "Shopping", "note-2": "Todo (changed by me)\n",
                          "writes.rb": WRITES_THE_SHOWN_NOTE})
    Terminal(machine).start("run writes.rb")
    machine.wait_for_text("Todo (changed by me)", "UI")
    machine.type("x")
    machine.wait_for_log("^notes: written")
    files = machine.wait_for_files(lambda files: "note-3" in files)
    assert files["note-3"] == b"Todo (changed by me)\nx"
    machine.wait_for_text("“Todo (changed by a program)” was changed elsewhere: your version is kept as a new note")
    # Both rows begin alike where the list cuts them; the user's says that it is theirs.
    machine.wait_for_text("Yours ·", "SMALL")
    machine.screenshot("notes_kept_aside.png")
