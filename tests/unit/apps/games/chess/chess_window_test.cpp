/*
 * Drives a chess window on a simulated desktop with keys, presses and ticks, then reads back the
 * game, the drawn pixels and the counts of draws and ticks. The layout and the piece pictures are
 * tested without a desktop, on plain rectangles and canvases. A move changes the game at once
 * while its picture slides for ChessAnimation::DURATION ticks, so tests that need a window at rest
 * skip that time first. Both colours are moved by hand until the mode is switched.
 */
#include <gmock/gmock.h>

#include "apps/games/chess/chess.h"
#include "apps/games/chess/chess_painter.h"
#include "apps/games/chess/chess_pieces.h"
#include "tests/support/games/game_desktop.h"
#include "tests/support/pictures/pictures.h"
#include "tests/unit/apps/games/chess/fen.h"

namespace {

class ChessWindow : public testing::Test {
protected:
    Rect cell(std::string_view name) const { return chess->layout().square_rect(square(name)); }
    ChessKind kind_on(std::string_view name) const { return game.state().at(square(name)).kind(); }
    std::string status() const { return ChessPainter::status_text(game); }
    bool shows_white_piece(std::string_view name) {
        return count_pixels(desktop.canvas(), cell(name).inset(8), ChessPieces::WHITE_FILL) > 100;
    }

    // Hands the presses straight to the window and draws one frame after the last, so a whole line
    // of moves passes without a frame between them and the final slide is still at its start.
    void click(std::string_view squares) {
        for (const auto& name : Text::words(squares)) {
            const Point center = cell(name).center();
            chess->mouse({MouseEvent::Kind::DOWN, center.x, center.y, MouseButton::LEFT});
        }
        desktop.frame();
    }

    // The order of these members matters: the window is opened on the desktop, and game refers
    // into the window. The shared pointer keeps game readable even after the desktop has closed
    // the window.
    GameDesktop desktop;
    std::shared_ptr<DrawCounted<Chess>> chess = desktop.start<Chess>("2");
    const ChessGame& game = chess->game();
};

TEST(ChessLayout, FollowsTheWindow) {
    // The boards have whole cells of 53, 7 and 66 pixels and stand in the middle of the width: 98
    // + 424 + 98 = 620.
    const std::tuple<Size, Rect, Rect, Rect> cases[] = {
        {{620, 580}, Rect::at(98, 66, 424, 424), Rect::at(314, 518, 150, 32), Rect::at(407, 270, 85, 32)},
        {{200, 120}, Rect::at(72, 27, 56, 56), Rect::at(102, 91, 86, 22), Rect::at(147, 44, 41, 22)},
        {{1280, 686}, Rect::at(376, 67, 528, 528), Rect::at(644, 624, 150, 32), Rect::at(737, 323, 85, 32)},
    };
    for (const auto& [client, board, mode_button, knight_button] : cases) {
        const ChessLayout layout(client);
        EXPECT_EQ(layout.board.bounds(), board);
        // The letters and numbers stand outside the board and its frame, and clear of the buttons below.
        EXPECT_EQ(layout.labelled, client.width > 200);
        for (int line = 0; line < 8 && layout.labelled; ++line) {
            for (const Rect label : {layout.file_label(line), layout.rank_label(line)}) {
                // The negative inset grows the board by 2 pixels on each side, to take in its
                // frame.
                EXPECT_FALSE(label.intersects(board.inset(-2))) << client << " " << label;
                EXPECT_FALSE(label.intersects(layout.buttons.bounds())) << client << " " << label;
                EXPECT_GE(label.left(), 0) << client;
            }
        }
        EXPECT_EQ(layout.buttons.rect(1), mode_button);
        EXPECT_EQ(layout.promo_buttons.rect(3), knight_button);
        EXPECT_EQ(layout.cell_at(board.origin()), square("a8"));
        EXPECT_EQ(layout.cell_at({board.right(), board.top()}), std::nullopt);
    }
}

TEST_F(ChessWindow, SelectsAndMovesByKeyAndPointer) {
    desktop.click(cell("a1").center());
    EXPECT_EQ(game.message(), "No legal moves for that piece.");
    // Left and down at a1 leave the cursor there: one step up then reaches the pawn on a2, whose
    // double step marks a4.
    desktop.press_all({"left", "s", "space"});
    EXPECT_EQ(game.selected(), std::nullopt);

    desktop.press_all({"w", "enter"});
    EXPECT_EQ(desktop.pixel(cell("a4").center()), Theme::accent());
    desktop.press_all({"up", "up", "enter"});
    EXPECT_EQ(status(), "Black to move");
    // Two tabs go from the board to the mode button, and two more go round to the button for a new
    // game, which keeps the mode.
    desktop.press_all({"tab", "tab", "enter"});
    EXPECT_TRUE(game.thinking());
    desktop.press_all({"tab", "tab", "enter"});
    EXPECT_EQ(game.state().snapshot(), ChessState().snapshot());
    EXPECT_EQ(game.mode(), ChessGame::Mode::COMPUTER);
}

TEST_F(ChessWindow, SlidesKingAndRookTogetherAndThenRests) {
    click("e2 e4 a7 a6 g1 f3 a6 a5 f1 e2 a5 a4 e1 g1");
    // The game has already castled, but the first frame of the slide still shows both pieces on
    // their old squares.
    EXPECT_TRUE(shows_white_piece("e1") && shows_white_piece("h1"));
    EXPECT_FALSE(shows_white_piece("f1") || shows_white_piece("g1"));
    EXPECT_EQ(game.animation()->eased(game.animation()->started + 5), 123);
    // One draw for each tick of the slide and none after it. The 30 ticks must outlast DURATION
    // for the rest to show.
    EXPECT_EQ(desktop.draws_in(30, *chess), ChessAnimation::DURATION);
    EXPECT_TRUE(shows_white_piece("f1") && shows_white_piece("g1"));
    EXPECT_FALSE(shows_white_piece("e1") || shows_white_piece("h1"));
}

// An idle window costs the desktop nothing at each frame.
TEST_F(ChessWindow, IsTickedOnlyWhileItsPictureMoves) {
    EXPECT_EQ(desktop.ticks_in(20, *chess), 0) << "after the fade";
    click("e2 e4");
    EXPECT_EQ(desktop.ticks_in(5, *chess), 5) << "in the slide";
    desktop.skip(ChessAnimation::DURATION);
    EXPECT_EQ(desktop.ticks_in(20, *chess), 0) << "after the slide";
    click("f7 f6 d1 h5");
    desktop.skip(ChessAnimation::DURATION);
    EXPECT_EQ(desktop.ticks_in(20, *chess), 20) << "in check";
}

TEST_F(ChessWindow, PulsesInCheckButNotInMate) {
    click("e2 e4 f7 f6 d1 h5");
    EXPECT_EQ(status(), "Black to move — check");
    desktop.skip(ChessAnimation::DURATION);
    desktop.frame();
    const Color before = desktop.pixel(cell("e8").origin().moved(2, 2));
    // Three draws in nine ticks: the pulse changes its picture at every third tick, though the
    // window is ticked at each one.
    EXPECT_EQ(desktop.draws_in(9, *chess), 3);
    EXPECT_NE(desktop.pixel(cell("e8").origin().moved(2, 2)), before);

    desktop.press("n");
    click("f2 f3 e7 e5 g2 g4 d8 h4 a2");
    EXPECT_EQ(status(), "Checkmate — Black wins");
    EXPECT_EQ(game.selected(), std::nullopt);
    desktop.press("enter");
    EXPECT_EQ(game.message(), "Game over. Press N for a new game.");
    desktop.skip(ChessAnimation::DURATION);
    EXPECT_EQ(desktop.draws_in(9, *chess), 0);
}

TEST_F(ChessWindow, LetsThePlayerChooseThePromotion) {
    // The choice is made by focus, by letter and by pointer. Left goes round the end of the row,
    // from the queen past the knight to the bishop. The letter n means the knight while the
    // promotion is open, and a new game once it is closed.
    const std::pair<std::function<void()>, ChessKind> choices[] = {
        {[&] {
             desktop.press_all({"up", "left", "left", "enter"});
         },
         ChessKind::BISHOP},
        {[&] { desktop.press("n"); }, ChessKind::KNIGHT},
        {[&] { desktop.click(chess->layout().promo_buttons.rect(1).center()); }, ChessKind::ROOK},
    };
    for (const auto& [choose, kind] : choices) {
        desktop.press("n");
        click("a2 a4 b7 b5 a4 b5 h7 h6 b5 b6 h6 h5 b6 a7 h5 h4 a7 b8");
        desktop.press("esc");
        EXPECT_FALSE(game.promotion_open() || game.selected());
        // Escape has dropped the pawn along with the choice, so it must be picked up on a7 again.
        // The press on h1 falls outside the choice and must not close it.
        click("a7 b8 h1");
        ASSERT_TRUE(game.promotion_open());
        choose();
        EXPECT_EQ(kind_on("b8"), kind);
    }
}

// The promotion holds the window while it is open, and tells its panel and buttons as drawn, inside the window at every
// size.
TEST_F(ChessWindow, ThePromotionFitsEverySizeAndIsTold) {
    click("a2 a4 b7 b5 a4 b5 h7 h6 b5 b6 h6 h5 b6 a7 h5 h4 a7 b8");
    ASSERT_TRUE(game.promotion_open());
    for (const Size size :
         {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}, Size{800, 140}, Size{240, 560}, Size{620, 580}}) {
        desktop.resize(size);
        const auto boxes = static_cast<const App&>(*chess).layout_boxes();
        EXPECT_EQ(std::ranges::count(boxes, App::LayoutBox::Kind::POPUP, &App::LayoutBox::kind), 1) << size;
        EXPECT_EQ(std::ranges::count_if(boxes,
                                        [](const auto& box) {
                                            return box.kind == App::LayoutBox::Kind::CONTROL &&
                                                   box.owner == "promotion" && !box.text.empty();
                                        }),
                  4)
            << size;
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
}

TEST_F(ChessWindow, TheComputerThinksInSlicesThatCanBeCalledOff) {
    desktop.press("m");
    click("e2 e4 d7");
    EXPECT_EQ(status(), "Computer (depth 2) is thinking...");
    EXPECT_EQ(game.selected(), std::nullopt);
    // Searched in one go from the same state, as the answer that the sliced search must reach.
    const auto answer = ChessSearch::select_ai_move(game.state(), 2);

    // Switching the mode drops the search, so Black has still not moved after the wait. Switching
    // back starts it anew.
    desktop.press("m");
    desktop.advance(60);
    EXPECT_EQ(status(), "Black to move");
    desktop.press_all({"m", "enter"});
    EXPECT_EQ(game.message(), "Computer is thinking...");
    ASSERT_TRUE(desktop.advance_until([&] { return !game.thinking(); }));
    EXPECT_EQ(game.last_move(), answer);

    click("d2 d3");
    // Closing the window in the middle of a search must end it too; a late answer would make it
    // White's turn.
    desktop.close();
    desktop.advance(60);
    EXPECT_EQ(game.state().turn(), ChessColor::BLACK);
}

// At every size, from the cells of the smallest window's board (7 px) and of a wide, low one (9 px) up.
TEST(ChessPieces, AllDifferAndStayNearTheirCell) {
    for (const int size : {7, 8, 9, 10, 19, 55, 120}) {
        std::vector<Canvas> pictures;
        for (int code = 0; code < 12; ++code) {
            Canvas canvas(size + 20, size + 20, Theme::BLUE);
            // Leaves a margin of 10 pixels round the cell. A piece may use 2 of them, and the
            // outer 8 must stay blue.
            const Rect cell = canvas.bounds().inset(10);
            // Codes 0 to 5 are White's pieces and 6 to 11 Black's. The kinds count from 1, so code
            // 8 is Black's kind 8 % 6 + 1 = 3.
            const ChessPiece piece(code < 6 ? ChessColor::WHITE : ChessColor::BLACK, ChessKind(code % 6 + 1));
            ChessPieces::draw(canvas, piece, cell);
            for (const Rect side : canvas.bounds().around(cell.inset(-2)))
                EXPECT_EQ(count_pixels(canvas, side, Theme::BLUE), side.area());
            for (const Canvas& other : pictures)
                EXPECT_FALSE(std::ranges::equal(canvas.px(), other.px())) << size << " " << code;
            pictures.push_back(canvas);
        }
    }
}

// Worked values of the drawing, each checked where no later shape paints over it: the letter of a 9-pixel cell;
// the head of a pawn in a 60-pixel cell, whose box is (108, 58) with side 43 and outline 2; and the cross of a king,
// whose outline is 3 pixels in a 64-pixel cell and 2 in a 63-pixel one.
TEST(ChessPieces, PlaceTheirShapesByTheBoxAndTheOutline) {
    constexpr Color INK = 0xFF2B2118;
    using Drawing = void (*)(Canvas&);
    const std::tuple<const char*, ChessKind, Rect, Rect, Drawing> cases[] = {
        {"letter", ChessKind::ROOK, Rect::at(3, 3, 9, 9), Rect::at(0, 0, 16, 16),
         [](Canvas& canvas) {
             canvas.fill(Rect::at(4, 4, 7, 7), ChessPieces::WHITE_FILL);
             for (const auto& [x, y] : {std::pair{5, 5},
                                        {6, 5},
                                        {7, 5},
                                        {8, 5},
                                        {5, 6},
                                        {9, 6},
                                        {5, 7},
                                        {6, 7},
                                        {7, 7},
                                        {8, 7},
                                        {5, 8},
                                        {8, 8},
                                        {5, 9},
                                        {9, 9}})
                 canvas.pixel(x, y, INK);
         }},
        {"pawn's head", ChessKind::PAWN, Rect::at(100, 50, 60, 60), Rect::at(100, 50, 60, 15),
         [](Canvas& canvas) {
             // The middle of the box is x = 108 + 43 / 2 = 129, and the radii 8 and 6 leave a ring
             // of 2 for the outline. Rows 50 to 64 are compared, so the top of the head, from y =
             // 60, decides.
             canvas.circle(129, 68, 8, INK);
             canvas.circle(129, 68, 6, ChessPieces::WHITE_FILL);
         }},
        {"king's cross at 64", ChessKind::KING, Rect::at(0, 0, 64, 64), Rect::at(0, 0, 64, 5),
         [](Canvas& canvas) { canvas.rrect(26, 2, 11, 24, 1, INK); }},
        {"king's cross at 63", ChessKind::KING, Rect::at(0, 0, 63, 63), Rect::at(0, 0, 63, 5),
         [](Canvas& canvas) { canvas.rrect(26, 3, 9, 22, 1, INK); }},
    };
    for (const auto& [name, kind, cell, compared, draw_expected] : cases) {
        Canvas drawn(cell.right() + 4, cell.bottom() + 4), expected(drawn.size());
        ChessPieces::draw(drawn, ChessPiece(ChessColor::WHITE, kind), cell);
        draw_expected(expected);
        // Paints over whatever lies outside the compared part in both pictures, so that shapes
        // left out of the expected drawing do not count as differences.
        for (const Rect side : drawn.bounds().around(compared)) {
            drawn.fill(side, Theme::BLUE);
            expected.fill(side, Theme::BLUE);
        }
        EXPECT_EQ(first_difference(drawn, expected), "") << name;
    }
}

} // namespace
