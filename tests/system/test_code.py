"""The code editor in the booted system, read off the screen."""

from terminal import Terminal


def open_editor(machine):
    machine.launch("Code")
    machine.wait_for_text("Press F5 to run")


def replace_text(machine, text):
    machine.press("ctrl+a", "delete")
    machine.type(text)


def test_a_saved_text_is_there_after_a_restart(boot):
    machine = boot(files={})
    open_editor(machine)
    machine.type("if ready\nputs 'kept'\nend")
    machine.wait_for_text("Code — untitled.rb •")
    machine.press("ctrl+s")
    machine.wait_for_files(lambda files: files.get("untitled.rb") == b"if ready\n  puts 'kept'\nend")

    open_editor(machine.reset())
    machine.click_text("Open  ▼")
    machine.click_text("untitled.rb", "UI")
    machine.wait_for_text("puts 'kept'", "MONO")

    machine.press("ctrl+f")
    machine.type("e\n")
    machine.wait_for_text("3 matches")
    machine.wait_for_text("1 selected   Ln 2, Col 11")
    machine.press("ctrl+g")
    machine.type("3\n")
    machine.wait_for_text("Ln 3, Col 1")

    machine.mailbox.post_address("http://velmar.test/")
    machine.settle()
    machine.press("f8")
    link = machine.wait_until(machine.mailbox.copied_text, "a link on the clipboard")
    assert link.startswith("http://velmar.test/") and "name=untitled.rb" in link
    machine.mailbox.post_address(link.replace("name=untitled.rb", "name=gift.rb"))
    machine.wait_for_text("Code — gift.rb")
    machine.wait_for_text("From a link: not run, not saved.")


def test_f5(boot):
    machine = boot()
    open_editor(machine)
    replace_text(machine, "puts 'a' * 3\n6 * 7")
    machine.press("f5")
    machine.wait_for_text("Ran hello.rb in")
    machine.wait_for_text("aaa", "MONO")
    machine.wait_for_text("=> 42", "MONO")

    replace_text(machine, "1\nx = = 2\n3\n")
    machine.press("f5")
    machine.wait_for_text("SyntaxError: ", "MONO")
    machine.wait_for_text("Ln 2, Col 8")

    replace_text(machine, "puts 'x' * 5; loop {}")
    machine.press("f5")
    machine.wait_for_text("xxxxx", "MONO")
    machine.press("ctrl+c")
    machine.wait_for_text("Stopped hello.rb after")

    def sketch_shows(color):
        machine.wait_until(lambda: machine.screenshot().getpixel((960, 340)) == color, f"a sketch in {color}")

    replace_text(machine, "def draw(canvas, time)\ncanvas.clear(0xFF0000FF)\nend")
    machine.press("f5")
    sketch_shows((0, 0, 255))
    machine.press("up", "end", "left")
    machine.type(" + 0xFF00")
    sketch_shows((0, 255, 255))
    machine.wait_for_text("Sketch follows hello.rb")


# A file of the longest name that the disk takes, which a program writes while the user has unsaved edits in it, in a
# window so narrow that its title is cut.
LONG_NAME = "a_long_file_name_for_the_changed_elsewhere_xy.rb"
CHANGED_ELSEWHERE = r"""
name = "%s"
code = Velmar.open_file("Code", name)
code.window.undock
code.window.resize(320, 240)
Velmar.files[name] = "puts 'changed by a program'\n"
Fiber.yield until code.layout_boxes.any? { |box| box.include?("changed by a program") }
Serial.log "kept: first write"
Fiber.yield until code.title.end_with?("•")
Velmar.files[name] = "puts 'changed again by a program'\n"
Serial.log "kept: second write"
Fiber.yield until Velmar.files.names.any? { |file| file.start_with?("a_long") && file != name }
shown = code.layout_boxes.grep(/^text .* output line \d+ "/).map { |box| box[/"(.*)"$/, 1] }.join
Serial.log "kept: shown #{shown}"
""" % LONG_NAME


def test_a_copy_kept_aside_goes_to_a_name_that_the_disk_takes_and_says_so_in_sight(boot):
    assert len(LONG_NAME) == 48
    machine = boot(files={LONG_NAME: "puts 1\n", "kept.rb": CHANGED_ELSEWHERE})
    Terminal(machine).start("run kept.rb")
    machine.wait_for_log("^kept: first write")
    machine.type("zz")
    machine.wait_for_log("^kept: second write")
    machine.press("ctrl+s")
    kept = LONG_NAME[:43] + "-2.rb"
    files = machine.wait_for_files(lambda files: kept in files)
    assert files[kept] == b"zzputs 'changed by a program'\n" and len(kept.encode()) <= 48
    assert files[LONG_NAME] == b"puts 'changed again by a program'\n"
    # The title is cut where the two names differ: the output pane tells the switch, whole.
    shown = machine.wait_for_log("^kept: shown (.*)$").group(1)
    assert f"your version is kept as {kept}" in shown
    machine.screenshot("kept_aside.png")


# The file lists of Code and Paint take the keys while they are open, as a user tries them after opening one with the
# pointer: the arrows light a row, Enter opens it, and nothing reaches the text or the picture under the list.
def test_keys_act_on_an_open_file_list_and_never_reach_what_lies_under_it(boot):
    machine = boot(files={"settings": "welcome=no\n", "hello.rb": "puts 'hello'\n", "a.rb": "puts 'from a'\n",
                          "a.paint": "Velmar paint 1\n2 1\n2:E5245E\n"})
    open_editor(machine)
    machine.click_text("Open  ▼")
    machine.wait_for_text("hello.rb", "UI")
    machine.screenshot("code_list.png")
    machine.press("down", "enter")
    machine.settle()
    machine.screenshot("code_after.png")
    assert machine.find_text("Code — a.rb") and not machine.find_text("•")
    assert machine.find_text("puts 'from a'", "MONO")

    window = machine.launch("Paint")
    machine.click_text("Open ▼", "UI", window.region)
    machine.wait_for_text("a.paint", "UI", window.region)
    machine.screenshot("paint_list.png")
    machine.press("down", "enter")
    machine.settle()
    machine.screenshot("paint_after.png")
    assert machine.find_text("Paint — a.paint")
