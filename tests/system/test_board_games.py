"""The game collection's launcher, and chess, checkers and tic-tac-toe played to their ends."""

import itertools

import keys
from board_games import Checkers, Chess
from desktop import GAMES, LAUNCHER, OUT_OF_THE_WAY
from screen_text import find_text


def test_the_launcher_opens_games_and_copies_its_links(boot):
    machine = boot()
    launcher = machine.launch(LAUNCHER)
    for name in GAMES:
        machine.click_text(name, "BOLD", launcher.region)
        machine.wait_for_text(name, "TITLE", machine.focused_window().region)
        machine.press("ctrl+w")
        machine.wait_for_text(f"Opened {name}")

    # The panel's status line comes up where the last game's row was pressed, under the pointer.
    machine.move(*OUT_OF_THE_WAY)
    machine.press("i", "2")
    machine.wait_for_text("Link copied: https://")
    machine.click_text("Copy links", "UI")
    machine.wait_until(lambda: "Games: chess, checkers" in machine.mailbox.copied_text(), "the copied text")


def test_chess(boot):
    machine = boot()
    chess = Chess(machine, "2")
    machine.wait_until(lambda: chess.figure("e1", machine.screenshot()), "the board to fade in")
    start = machine.screenshot()
    king, queen, rook, pawn = (chess.figure(square, start) for square in ("e1", "d1", "h1", "e2"))
    figures = [king, queen, rook, pawn]
    assert None not in figures and all(one != other for one, other in itertools.combinations(figures, 2))

    chess.play("e2-e4 a7-a6 e4-e5 d7-d5 e5-d6")
    chess.expect_figures(d6=pawn, d5=None, e5=None)
    chess.play("a6-a5 g1-f3 a5-a4 f1-e2 a4-a3 e1-g1")
    chess.expect_figures(e1=None, f1=rook, g1=king, h1=None)
    chess.play("h7-h6 d6-c7 h6-h5 c7-b8")
    machine.click_text("Queen")
    chess.expect_figures(b8=queen, c7=None)

    machine.press("m", "n")
    chess.expect("White to move")
    chess.play("b1-c3 a2-a3 g2-g4 b2-b4 f2-f4")
    chess.expect("Checkmate — Black wins")


def test_checkers(boot):
    machine = boot()
    checkers = Checkers(machine, "2")
    checkers.play("22-17 12-16 25-22 16-19 24-15 9-13")
    checkers.expect("A capture is required.")
    checkers.play("11-18")
    checkers.expect("Continue the jump")
    checkers.play("25")
    checkers.expect("Red 10  •  Black 11")

    machine.press("m")
    checkers.play("22-18 18-15 23-14 24-19 26-19 27-24 21-17 30-26 32-27 31-26 24-19 28-24 24-19 29-25")
    checkers.expect("Black wins!")


def test_a_new_game_and_closing_while_the_computer_thinks(boot):
    machine = boot()

    def move_and_press(chord):
        """In one go, so that the last key comes before the search can have ended."""
        machine.mailbox.post_keys([code for key in ("enter", "up", "enter", chord) for code in keys.scancodes(key)])

    def close(board):
        move_and_press("ctrl+w")
        machine.wait_for_text(f"Opened {board.NAME}")
        machine.press("ctrl+w")

    # A search that went on would still show as thinking, or would have moved a black piece of the new game.
    chess = Chess(machine, "1")
    machine.wait_until(lambda: chess.figure("e1", machine.screenshot()), "the board to fade in")
    squares = [file + rank for file in "abcdefgh" for rank in "12345678"]
    start = machine.screenshot()
    move_and_press("n")
    machine.settle()
    screen = machine.screenshot()
    assert find_text(screen, "White to move", region=chess.window.region)
    assert not find_text(screen, "is thinking", region=chess.window.region)
    assert [chess.figure(square, screen) for square in squares] == [chess.figure(square, start) for square in squares]
    close(chess)

    checkers = Checkers(machine, "1")
    move_and_press("n")
    machine.settle()
    checkers.expect("Red (you) to move")
    close(checkers)


def test_tic_tac_toe(boot):
    machine = boot()
    window = machine.launch("Tic-Tac-Toe")
    machine.click_text("1 Player (vs CPU)")
    machine.wait_for_text("X (You) to move")
    machine.click(*window.at(110, 160))
    machine.type("974")
    machine.wait_for_text("X wins round 1!")
    machine.click_text("Next Round")
    machine.type("28")
    machine.wait_for_text("O wins round 2!")
    machine.type("n1974")
    machine.wait_for_text("X wins the match!")
