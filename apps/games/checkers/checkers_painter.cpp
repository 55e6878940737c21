/*
 * Draws one frame of the game from its current state, and separately reports the boxes of its
 * texts and buttons. Both ways share the helpers for the status line and labels, so that what is
 * reported matches what is drawn. A painter works out the layout and the selected piece's
 * destinations when it is built, and drawing then only reads them. The board is built up in
 * layers: squares with resting pieces, hints, the moving piece, and the cursor.
 */
#include "apps/games/checkers/checkers_painter.h"

#include <span>

#include <fmt/core.h>

#include "apps/games/checkers/checkers_computer.h"
#include "apps/games/shell/game_art.h"
#include "lib/platform/port.h"
#include "lib/ui/ui.h"

namespace {

using Mode = CheckersGame::Mode;

// In the order of the button numbers in CheckersLayout, as are the compact labels.
constexpr std::string_view BUTTON_LABELS[] = {"New Game", "2 Players", "Computer"};
constexpr std::string_view COMPACT_LABELS[] = {"New", "2P", "CPU"};
constexpr std::string_view HINT = "Arrows move  •  Enter select/move  •  N new game  •  M mode  •  Esc clear";
// By winner.
constexpr Color RESULT_COLORS[] = {Theme::TEXT, Theme::GREEN, Theme::ORANGE, Theme::DIM};
constexpr int MIN_CELL_FOR_CURSOR = 11;

// Only the playable squares get a colour of their own. The others are never filled and show the
// plate beneath the board.
Color base_square_color(int square) {
    constexpr Color EVEN_ROW = 0xFF272936, ODD_ROW = 0xFF21232D;
    return CheckersSquare::row(square) % 2 == 0 ? EVEN_ROW : ODD_ROW;
}

std::string sub_line(const CheckersGame& game) {
    const CheckersBoard& board = game.state().board();
    const std::string mode = game.mode() == Mode::COMPUTER
                                 ? fmt::format("Computer ({})", CheckersComputer::DIFFICULTY.label)
                                 : "Two players";
    return fmt::format("Red {}  •  Black {}  •  {}", board.piece_count(CheckersPlayer::RED),
                       board.piece_count(CheckersPlayer::BLACK), mode);
}

FontId status_font(const GameFrame& frame) {
    return frame.compact ? Gfx::UI : Gfx::TITLE;
}

Rect status_line(const GameFrame& frame) {
    return frame.line_at(frame.compact ? 7 : 10);
}

// Cut to the width of its line, in the font it is drawn in, so that measuring and drawing use the
// same text.
std::string status_shown(const CheckersGame& game, const GameFrame& frame) {
    return UI::ellipsis(game.status_text(), status_line(frame).width(), status_font(frame));
}

std::span<const std::string_view> labels(const GameFrame& frame) {
    return frame.compact ? std::span(COMPACT_LABELS) : std::span(BUTTON_LABELS);
}

} // namespace

std::vector<App::LayoutBox> CheckersPainter::text_boxes(const CheckersGame& game, const CheckersLayout& layout) {
    using enum App::LayoutBox::Kind;
    const GameFrame& frame = layout.frame;
    const auto centred = [](std::string name, Rect line, std::string text, FontId font) {
        return App::LayoutBox{.kind = TEXT,
                              .name = std::move(name),
                              .rect = GameArt::centered_text_box(line, text, font),
                              .text = text,
                              .font = font};
    };
    std::vector<App::LayoutBox> boxes{
        centred("status", status_line(frame), status_shown(game, frame), status_font(frame))};
    if (!frame.compact) {
        // The offsets 42 and 22 occur again in draw_header and draw_footer and have to change
        // together with them.
        const Rect sub = frame.line_at(42), hint = frame.line_at(frame.client.height - 22);
        boxes.push_back(centred("sub-line", sub, UI::fit_hints(sub_line(game), sub.width(), Gfx::SMALL), Gfx::SMALL));
        boxes.push_back(centred("hint", hint, UI::fit_hints(HINT, hint.width(), Gfx::SMALL), Gfx::SMALL));
        // Applies to the box added last, so it must directly follow the hint.
        boxes.back().writes = App::LayoutBox::Writes::KEYS;
    }
    for (int index = 0; index < CheckersLayout::BUTTON_COUNT; ++index)
        boxes.push_back({.kind = CONTROL,
                         .name = fmt::format("button {}", index),
                         .rect = layout.buttons.rect(index),
                         .text = std::string(labels(frame)[index])});
    return boxes;
}

// The art takes its cell size from the layout, so layout_ must be declared before art_ in the
// class: members are initialised in the order of their declaration.
CheckersPainter::CheckersPainter(Canvas& canvas, const CheckersGame& game, BoardHit hot, int pulse)
    : canvas_(canvas),
      game_(game),
      hot_(hot),
      pulse_(pulse),
      layout_(canvas.size()),
      art_(canvas, layout_.cell_size()) {
    // Kept for the whole frame, since each square's colour is checked against this list.
    if (game.selected())
        destinations_ = game.moves_from(*game.selected());
}

void CheckersPainter::draw() const {
    canvas_.clear(Theme::WINDOW);
    draw_header();
    draw_board();
    draw_footer();
}

void CheckersPainter::draw_header() const {
    const GameFrame& frame = layout_.frame;
    draw_status(status_line(frame), status_font(frame));
    if (!frame.compact)
        GameArt::draw_centered_cut(canvas_, frame.line_at(42), sub_line(game_), Theme::DIM, Gfx::SMALL);
}

void CheckersPainter::draw_status(Rect line, FontId font) const {
    const std::string text = status_shown(game_, layout_.frame);
    const Rect box = GameArt::centered_text_box(line, text, font);
    // The banner goes down first, or it would cover the text.
    if (game_.capture_required())
        draw_notice_banner(box);
    canvas_.text(box.origin(), text, status_color(), font);
}

void CheckersPainter::draw_notice_banner(Rect text) const {
    // A pulse of 0 mixes in 14% orange and 30% yellow, and a pulse of 100 gives 30% and 65%. The
    // negative inset makes the plate larger than the text.
    const double glow = pulse_ / 100.0;
    GameArt::draw_plate(canvas_, text.inset(-10, -4).intersection(layout_.frame.line_at(0)), 8,
                        Gfx::mix(Theme::WINDOW, Theme::ORANGE, 0.14 + 0.16 * glow),
                        Gfx::mix(Theme::BORDER, Theme::YELLOW, 0.30 + 0.35 * glow));
}

Color CheckersPainter::status_color() const {
    // A finished game shows the result's colour, because by then the notice has been cleared and
    // no capture is due.
    const bool warns = !game_.message().empty() || game_.capture_required();
    return warns ? Theme::YELLOW : RESULT_COLORS[ordinal(game_.state().winner())];
}

void CheckersPainter::draw_board() const {
    const int cell = layout_.cell_size();
    GameArt::draw_plate(canvas_, layout_.board.bounds().inset(-3), 10, Theme::FIELD, Theme::BORDER);
    for (int square = 0; square < CheckersSquare::COUNT; ++square)
        draw_square(square);
    draw_hints();
    // Drawn after all the squares, or those filled later would cut into a piece that is passing
    // over them.
    if (game_.animation())
        draw_animation(*game_.animation());
    // The ring is left out in cells under 11 pixels and once the game is over.
    if (cell >= MIN_CELL_FOR_CURSOR && !game_.state().over())
        UI::focus_ring(canvas_, layout_.square_rect(game_.cursor()).inset(1), std::max(cell / 6, 2));
}

void CheckersPainter::draw_square(int square) const {
    const Rect cell = layout_.square_rect(square);
    const CheckersPiece piece = game_.state().board().at(square);
    // The position already has the piece at the end of its last hop, so it is held back there
    // until the animation is gone; otherwise it would show twice.
    const bool in_flight = game_.animation() && game_.animation()->destination() == square;
    canvas_.fill(cell, square_color(square));
    if (piece != CheckersPiece::EMPTY && !in_flight)
        art_.draw_piece_shape(piece, cell.center(), square == game_.selected());
}

Color CheckersPainter::square_color(int square) const {
    const Color base = base_square_color(square);
    const bool hot = square == hot_.square;
    const auto last = game_.last_hop();
    // The first match wins. In the middle of a chain of jumps the selected square is also the one
    // last landed on, and it shows blue rather than yellow.
    if (square == game_.selected())
        return Gfx::mix(base, Theme::BLUE, 0.35);
    // One look at the list settles the colour for all destinations, as it holds either jumps or
    // steps and never both.
    if (std::ranges::count(destinations_, square, &CheckersMove::to) > 0)
        return Gfx::mix(base, are_jumps(destinations_) ? Theme::ORANGE : Theme::GREEN, hot ? 0.50 : 0.30);
    if (last && (square == last->to || square == last->from))
        return Gfx::mix(base, Theme::YELLOW, square == last->to ? 0.22 : 0.12);
    // The moves are worked out only for the square under the pointer, as the test for it comes
    // first.
    return hot && !game_.moves_from(square).empty() ? Gfx::mix(base, Gfx::WHITE, 0.10) : base;
}

void CheckersPainter::draw_hints() const {
    for (const CheckersMove& move : destinations_) {
        const Point center = layout_.square_rect(move.to).center();
        if (move.is_jump())
            art_.draw_capture_hint(center);
        else
            art_.draw_step_hint(center);
    }
}

void CheckersPainter::draw_animation(const CheckersAnimation& animation) const {
    // Read once, so that the hop and its progress belong to the same moment. 20 ticks after the
    // start, a chain is in its second hop with 4 of 16 ticks gone, a progress of 0.25.
    const Ticks now = Port::ticks();
    const CheckersMove& hop = animation.hop_at(now);
    // Eases the piece in and out: 0.25 becomes about 0.16, 0.5 stays 0.5, and both ends stay where
    // they are.
    const double progress = animation.progress_at(now), eased = progress * progress * (3 - 2 * progress);
    const auto along = [&](int from, int to) {
        // The half added leads to the middle of the cell. From column 2 to 4 with cells of 40, a
        // progress of 0.25 gives (2 + 0.3125 + 0.5) * 40, cut to 112 pixels from the board's
        // origin.
        return static_cast<int>((from + (to - from) * eased + 0.5) * layout_.cell_size());
    };
    const Point center =
        layout_.board.origin.moved(along(CheckersSquare::column(hop.from), CheckersSquare::column(hop.to)),
                                   along(CheckersSquare::row(hop.from), CheckersSquare::row(hop.to)));
    // Taken from the position after the last hop, so a man that is crowned at the end already
    // travels as a king.
    art_.draw_piece_shape(game_.state().board().at(animation.destination()), center, false);
    if (hop.captured)
        art_.draw_capture_pop(layout_.square_rect(*hop.captured).center(), progress);
}

void CheckersPainter::draw_footer() const {
    const GameFrame& frame = layout_.frame;
    // Also in the order of the button numbers: New Game stands out once the game is over, and of
    // the other two the current mode does.
    const bool primary[] = {game_.state().over(), game_.mode() == Mode::TWO_PLAYERS, game_.mode() == Mode::COMPUTER};
    for (int index = 0; index < CheckersLayout::BUTTON_COUNT; ++index) {
        canvas_.button(layout_.buttons.rect(index), labels(frame)[index],
                       {.hot = hot_.button == index, .primary = primary[index]});
    }
    if (!frame.compact)
        GameArt::draw_centered_cut(canvas_, frame.line_at(canvas_.h() - 22), HINT, Theme::DIM, Gfx::SMALL);
}
