/*
 * Draws the squares with their resting pieces, then the moving pieces, then the labels. The
 * constructor reads the clock once and picks out the hints, the cursor, the hovered square and the
 * king in check, so one drawing shows a single moment. A piece still on its way is left out of its
 * new square and painted from the earlier position instead. The painter holds references to the
 * canvas, game and layout and a pointer into the game's animation, so all of them must outlive it.
 */
#include "apps/games/chess/chess_board_painter.h"

#include "apps/games/chess/chess_pieces.h"
#include "apps/games/shell/fade.h"
#include "lib/platform/port.h"
#include "lib/ui/ui.h"

namespace {

using ChessSquare::file;
using ChessSquare::rank;

constexpr Color LIGHT_SQUARE = 0xFFEEDFCB, DARK_SQUARE = 0xFFB58863;
constexpr Color CHECK_COLOR = 0xFFE5484D;
constexpr int MIN_CELL_FOR_RINGS = 8;

// The corner a1 is 0 + 0, which is even and dark; h1 is 7 + 0 and light.
bool is_dark(int square) {
    return (file(square) + rank(square)) % 2 == 0;
}

} // namespace

ChessBoardPainter::ChessBoardPainter(Canvas& canvas, const ChessGame& game, const ChessLayout& layout,
                                     const ChessControls& controls)
    : canvas_(canvas),
      game_(game),
      layout_(layout),
      now_(Port::ticks()),
      hints_(game.selected_moves()),
      cursor_square_(game.selected()) {
    // An animation whose time is up may still be in the game. Ignoring it lets the piece appear on
    // its square at once.
    if (game.animation() && !game.animation()->done(now_))
        animation_ = &*game.animation();
    // A selected square keeps the ring; the cursor's own square gets it only while the board has
    // the focus.
    if (!cursor_square_ && controls.focus.is_on(ChessControls::FOCUS_BOARD))
        cursor_square_ = game.cursor();
    if (!game.promotion_open())
        hot_square_ = controls.hot.square;
    if (game.state().status() == ChessState::Status::CHECK)
        check_square_ = game.state().find_king(game.state().turn());
}

void ChessBoardPainter::draw_board() const {
    const Rect board = layout_.board.bounds();
    // The negative inset grows the board by 2 on each side, and only the strips outside the
    // squares are filled.
    for (const Rect side : board.inset(-2).around(board))
        canvas_.fill(side, Theme::BORDER);
    for (int row = ChessSquare::SIDE - 1; row >= 0; --row) {
        for (int column = 0; column < ChessSquare::SIDE; ++column)
            draw_square(ChessSquare::at(column, row));
    }
    // This waits until all squares are filled, or a later square would paint over a piece passing
    // across it.
    if (animation_)
        draw_animation();
    if (layout_.labelled)
        draw_coordinates();
}

void ChessBoardPainter::draw_square(int square) const {
    const Rect cell = layout_.square_rect(square);
    const ChessPiece piece = game_.state().at(square);
    canvas_.fill(cell, square_fill(square));
    // The game already has the moved piece on its target, so without this test it would show there
    // and in flight.
    if (!piece.is_empty() && !(animation_ && animation_->lands_on(square)))
        ChessPieces::draw(canvas_, piece, cell);
    // The first match is enough: several moves to the same square give one hint.
    if (const auto move = std::ranges::find(hints_, square, &ChessMove::to); move != hints_.end())
        draw_hint(cell, *move);
    if (cell.width() < MIN_CELL_FOR_RINGS)
        return;
    if (square == game_.selected())
        canvas_.rrect_line(cell.inset(1), 3, Theme::accent());
    if (square == cursor_square_)
        UI::focus_ring(canvas_, cell.inset(1), 2);
}

Color ChessBoardPainter::square_fill(int square) const {
    Color color = is_dark(square) ? DARK_SQUARE : LIGHT_SQUARE;
    // Each tint is mixed into the result of those before it, so the order of the calls matters. An
    // empty optional equals no square and leaves the colour alone.
    const auto tint = [&](std::optional<int> tinted, Color toward, int weight) {
        if (tinted == square)
            color = Gfx::mix256(color, toward, weight);
    };
    if (const auto last = game_.last_move()) {
        tint(last->from, Theme::YELLOW, 56);
        tint(last->to, Theme::YELLOW, 88);
    }
    tint(check_square_, CHECK_COLOR, 30 + Fade::pulse_wave(now_) * 3 / 2);
    tint(game_.selected(), Theme::accent(), 90);
    tint(hot_square_, Gfx::WHITE, 31);
    return color;
}

void ChessBoardPainter::draw_hint(Rect cell, const ChessMove& move) const {
    // A cell 60 wide gets a dot of radius 6, and small cells keep a radius of 2. A capture gets an
    // outline instead, dropped when the cell is too small to hold one.
    if (!move.capture)
        canvas_.circle(cell.center(), std::max(cell.width() / 10, 2), Theme::accent());
    else if (const Rect outline = cell.inset(cell.width() >= 16 ? 2 : 1); outline.width() > 1)
        canvas_.rrect_line(outline, 3, Theme::accent());
}

void ChessBoardPainter::draw_coordinates() const {
    for (int line = 0; line < ChessSquare::SIDE; ++line) {
        const std::string letter(1, static_cast<char>('a' + line)), number = std::to_string(line + 1);
        canvas_.text_center(layout_.file_label(line), letter, Theme::DIM, Gfx::SMALL);
        const Rect rank = layout_.rank_label(line);
        UI::text_right(canvas_, {rank.right(), rank.center().y - Canvas::font_h(Gfx::SMALL) / 2}, number, Theme::DIM,
                       Gfx::SMALL);
    }
}

void ChessBoardPainter::draw_animation() const {
    const int eased = animation_->eased(now_);
    // The captured piece goes first so that the capturing one passes over it. Its square is asked
    // for separately, since en passant takes a piece that is not on the target square.
    if (const auto square = animation_->move.captured_square())
        draw_captured_piece(*square, eased);
    draw_tween_piece(animation_->move, eased);
    if (const auto rook = animation_->move.rook_move())
        draw_tween_piece(*rook, eased);
}

void ChessBoardPainter::draw_captured_piece(int square, int eased) const {
    constexpr int SHRINKAGE = 120;
    // By the end the scale has fallen from 256 to 136, so a cell of 60 ends with a piece of 31. It
    // stays centred on its square while it fades out, and the side never falls below 1.
    const int scale = Fade::DONE - eased * SHRINKAGE / Fade::DONE;
    const int side = std::max(layout_.cell_size() * scale / Fade::DONE, 1);
    const Point corner = layout_.square_rect(square).center().moved(-side / 2, -side / 2);
    ChessPieces::draw(canvas_, animation_->before.at(square), Rect::at(corner, {side, side}),
                      255 - eased * 255 / Fade::DONE);
}

void ChessBoardPainter::draw_tween_piece(const ChessMove& move, int eased) const {
    const Rect start = layout_.square_rect(move.from);
    const Point way = layout_.square_rect(move.to).origin() - start.origin();
    // Flooring rounds moves to the left and up the same way as the others: -60 at 100 of 256 gives
    // -24, where plain division gives -23. At 256 the piece is exactly on its target.
    ChessPieces::draw(canvas_, animation_->before.at(move.from),
                      start.moved(floor_div(way.x * eased, Fade::DONE), floor_div(way.y * eased, Fade::DONE)));
}
