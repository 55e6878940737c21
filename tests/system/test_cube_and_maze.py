"""Color Cube and Theseus, played on the booted desktop."""

from desktop import OUT_OF_THE_WAY

WALL = (0xE8, 0xE9, 0xF0)
UNDOING_MODIFIERS = {"": "shift+", "2": "alt+", "'": ""}


def start_game(machine, name, subtitle):
    window = machine.launch(name)
    machine.wait_for_text(subtitle, region=window.region)
    machine.press("enter")
    return window


def test_a_scrambled_cube_is_solved_by_undoing_what_the_sidebar_shows(boot):
    machine = boot()
    window = start_game(machine, "Color Cube", "Solve the scrambled cube")
    machine.wait_for_text("Solved!", "TITLE")
    machine.press("s")
    machine.wait_for_text("Scrambled • 0 moves", "TITLE")

    def whole_scramble():
        moves = " ".join(machine.read_mono((*window.at(450, 106), 170, 74))).split()
        return len(moves) == 25 and moves

    scramble = machine.wait_until(whole_scramble, "the scramble in the sidebar")
    undoing = [UNDOING_MODIFIERS[move[1:]] + move[0].lower() for move in reversed(scramble)]
    machine.press(*undoing[:-1])
    machine.wait_for_text("Scrambled • 24 moves", "TITLE")
    machine.screenshot("cube.png")
    machine.press(undoing[-1])
    machine.wait_for_text("Solved! • Last: R", "TITLE")

    smallest = machine.shrink_to_smallest(window, 560)
    machine.wait_for_text("Solved!", "SMALL", smallest)
    machine.click_text("F2", "SMALL", smallest)
    machine.wait_for_text("Scrambled • 26 moves", "SMALL", smallest)
    machine.screenshot("cube_smallest.png")


def test_a_maze_is_run_traced_edited_and_explained(boot):
    machine = boot()
    window = start_game(machine, "Theseus", "Guide the mouse through the maze")
    machine.wait_for_text("Edit the maze, then press Step or Run.")
    machine.press("p")
    machine.wait_for_text("Solved in 50 steps! Press Trace to retrace.")
    machine.screenshot("maze.png")
    machine.press("t")
    machine.wait_for_text("Retraced the learned route in 8 steps!")

    across_the_route = window.at(156, 145)
    machine.click(*across_the_route)
    machine.move(*OUT_OF_THE_WAY)
    machine.wait_until(lambda: machine.screenshot().getpixel(across_the_route) == WALL, "the new wall")
    machine.type("ts")
    machine.wait_for_text("Bumps 1")

    machine.click_text("About", "UI", window.region)
    machine.wait_for_text("Illustrations made for Velmar.")
    machine.wait_for_text("Bell Labs · 1950")
    machine.screenshot("maze_about.png")
    machine.press("end")
    machine.click_text("Project page")
    machine.wait_for_text("Link copied: http")
    machine.wait_until(lambda: machine.mailbox.copied_text().startswith("http"), "the address to reach the host")
    machine.press("esc")

    smallest = machine.shrink_to_smallest(window, 560)
    machine.wait_for_text("Trace", "UI", smallest)
    machine.screenshot("maze_smallest.png")
