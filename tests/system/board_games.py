"""The chess and draughts windows on a Machine, played with the pointer and read off the screen."""

import numpy

# Pixels at a piece's edge take their colour from the square, so the same piece on a light and a dark square may differ
# in a few of them; another piece differs in far more.
EDGE_PIXELS = 3


class Figure:
    """The ink of a piece, as the same piece shows on any square."""

    def __init__(self, masks):
        self.masks = masks

    def __eq__(self, other):
        return isinstance(other, Figure) and numpy.count_nonzero(self.masks != other.masks) <= EDGE_PIXELS


class BoardGame:
    """Opens the game in its first size. `mode` is the start screen's key: "1" against the computer, "2" for two."""

    def __init__(self, machine, mode):
        self.machine = machine
        self.window = machine.launch(self.NAME)
        machine.press(mode)
        self.expect("New Game")

    def expect(self, text):
        self.machine.wait_for_text(text, region=self.window.region)

    def corner(self, square):
        column, row = self.place(square)
        return self.window.at(self.BOARD[0] + column * self.CELL, self.BOARD[1] + row * self.CELL)

    def click(self, square):
        x, y = self.corner(square)
        # In the corner, where the pointer hides little of the piece.
        self.machine.click(x + self.CELL - 4, y + self.CELL - 4)

    def play(self, moves):
        """Moves such as "e2-e4" or "11-18-25", each once the computer, if it plays, has answered the last one."""
        for move in moves.split():
            for square in move.split("-"):
                self.click(square)
            self.machine.settle()
            self.machine.wait_for_no_text("is thinking", region=self.window.region)


class Chess(BoardGame):
    NAME, BOARD, CELL = "Chess", (98, 66), 53
    WHITE_INK, BLACK_FILL = (0x2B, 0x21, 0x18), (0x29, 0x22, 0x1F)

    @staticmethod
    def place(square):
        return "abcdefgh".index(square[0]), 8 - int(square[1])

    def figure(self, square, screen):
        """A value that is the same for equal pieces on any square, and None for an empty one."""
        x, y = self.corner(square)
        clear_of_labels = numpy.asarray(screen.crop((x + 12, y, x + 42, y + 44)))
        masks = [(clear_of_labels == color).all(axis=2) for color in (self.WHITE_INK, self.BLACK_FILL)]
        return Figure(numpy.array(masks)) if numpy.any(masks) else None

    def expect_figures(self, **figures):
        def shown():
            screen = self.machine.screenshot()
            return all(self.figure(square, screen) == figure for square, figure in figures.items())

        self.machine.wait_until(shown, f"the pieces on {list(figures)}")


class Checkers(BoardGame):
    NAME, BOARD, CELL = "Checkers", (28, 72), 53

    @staticmethod
    def place(square):
        """Squares are numbered 1 to 32, as in the game's usual notation."""
        row, index = divmod(int(square) - 1, 4)
        return 2 * index + (row + 1) % 2, row
