/*
 * Paints the header, the footer and the promotion chooser, and leaves the squares and pieces to
 * ChessBoardPainter. Places come ready from the layout and everything shown comes from the game,
 * so drawing changes neither. A compact frame has one header line, short button labels, and no
 * hint or caption. The status, caption and promotion labels are worked out from their arguments
 * without touching the canvas.
 */
#include "apps/games/chess/chess_painter.h"

#include <fmt/core.h>

#include "apps/games/chess/chess_board_painter.h"
#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

namespace {

using Status = ChessState::Status;

// By status.
constexpr Color STATUS_COLORS[] = {Theme::TEXT, Theme::YELLOW, Theme::GREEN, Theme::DIM, Theme::DIM};

struct Label {
    std::string_view full, brief;
};

constexpr Label NEW_GAME{"New Game", "New"}, TWO_PLAYERS{"Two Players", "2P"}, COMPUTER{"vs Computer", "CPU"};
// By kind.
constexpr Label PROMOTIONS[] = {{}, {}, {"Knight", "N"}, {"Bishop", "B"}, {"Rook", "R"}, {"Queen", "Q"}};
// Buttons narrower than this show letters. A full-size panel of 336 gives buttons of exactly 74
// and whole names; at 335 they come to 73 and get letters.
constexpr int MIN_WIDTH_FOR_NAMES = 74;

std::string_view name_of(ChessColor color) {
    return color == ChessColor::WHITE ? "White" : "Black";
}

} // namespace

std::string ChessPainter::status_text(const ChessGame& game) {
    const ChessState& state = game.state();
    // Comes before the status, so while the computer searches even a check against it is not
    // announced here.
    if (game.thinking())
        return fmt::format("Computer (depth {}) is thinking...", ChessGame::AI_DEPTH);
    switch (state.status()) {
    // The side to move is the one that is mated, so the winner is its opponent.
    case Status::CHECKMATE: return fmt::format("Checkmate — {} wins", name_of(opponent_color(state.turn())));
    case Status::STALEMATE: return "Stalemate — draw";
    case Status::DRAW_50_MOVE: return "Draw by 50-move rule";
    case Status::CHECK: return fmt::format("{} to move — check", name_of(state.turn()));
    default: return fmt::format("{} to move", name_of(state.turn()));
    }
}

void ChessPainter::draw() const {
    // The board covers most of the window, and need not be painted twice.
    for (const Rect side : canvas_.bounds().around(layout_.board.bounds()))
        canvas_.fill(side, Theme::WINDOW);
    draw_header();
    ChessBoardPainter(canvas_, game_, layout_, controls_).draw_board();
    draw_footer();
    // The chooser lies across the middle of the board, so it must be painted after it.
    if (game_.promotion_open())
        draw_promotion();
}

void ChessPainter::draw_header() const {
    const GameFrame& frame = layout_.frame;
    // The status picks the colour without a range check, so the table must keep the enum's order
    // and a new status needs an entry.
    const Color status_color = STATUS_COLORS[ordinal(game_.state().status())];
    if (frame.compact) {
        const Point place{frame.margin, (frame.header_h - Canvas::font_h(Gfx::SMALL)) / 2};
        UI::text_fit(canvas_, place, status_text(game_), frame.room(), status_color, Gfx::SMALL);
        return;
    }
    canvas_.text_center(Rect::at(0, 10, canvas_.w(), 26), status_text(game_), status_color, Gfx::TITLE);

    const Rect info = Rect::at(0, 40, canvas_.w(), 18);
    // A message takes the place of the mode line until the game clears it. The compact header has
    // returned by now and shows neither.
    if (!game_.message().empty())
        canvas_.text_center(info, game_.message(), Theme::YELLOW);
    else if (against_computer())
        canvas_.text_center(info, fmt::format("vs Computer — depth {}", ChessGame::AI_DEPTH), Theme::DIM);
    else
        canvas_.text_center(info, "Two players", Theme::DIM);
}

void ChessPainter::draw_footer() const {
    const GameFrame& frame = layout_.frame;
    // The order must match BUTTON_NEW_GAME and BUTTON_MODE, as the loop uses one index for label,
    // rectangle, hover and focus.
    const Label labels[] = {NEW_GAME, against_computer() ? COMPUTER : TWO_PLAYERS};
    for (int index = 0; index < ChessLayout::BUTTON_COUNT; ++index) {
        const Rect box = layout_.buttons.rect(index);
        const bool primary = index == ChessLayout::BUTTON_MODE && against_computer();
        canvas_.button(box, frame.compact ? labels[index].brief : labels[index].full,
                       {.hot = controls_.hot.button == index, .primary = primary});
        // While the chooser is open the ring belongs to its chosen button, so that only one ring
        // is seen.
        if (controls_.focus.is_on(index) && !game_.promotion_open())
            UI::focus_ring(canvas_, box);
    }
    if (!frame.compact)
        GameArt::draw_centered_fit(canvas_, frame.line_at(canvas_.h() - 21), footer_hint(), Theme::DIM, Gfx::SMALL);
}

std::string_view ChessPainter::footer_hint() const {
    if (game_.promotion_open())
        return "Choose promotion: Q R B N  •  ← → + Enter  •  Esc cancel";
    if (game_.state().terminal())
        return "N new game  •  M two players / computer  •  Tab buttons";
    return "Arrows/WASD move  •  Enter select  •  Esc cancel  •  N new  •  M mode  •  Tab focus";
}

// The layout keeps 16 pixels above the buttons for this line, and none in a compact frame, where
// the caption would run into them.
std::optional<UI::PlacedText> ChessPainter::promotion_caption(const ChessLayout& layout) {
    if (layout.frame.compact)
        return std::nullopt;
    return UI::PlacedText{"promotion caption", layout.promo_panel.origin().moved(12, 6), "Promote to:", Theme::TEXT,
                          Gfx::SMALL};
}

std::vector<std::string_view> ChessPainter::promotion_labels(const ChessLayout& layout, const ChessGame& game) {
    std::vector<std::string_view> labels;
    for (int index = 0; index < count_of(game.promo_moves()); ++index) {
        // The table ends at the queen and leaves the first two entries blank, which is enough
        // because pawns promote only to knight, bishop, rook or queen.
        const Label label = PROMOTIONS[ordinal(game.promo_moves()[index].promo)];
        const bool brief = layout.frame.compact || layout.promo_buttons.rect(index).width() < MIN_WIDTH_FOR_NAMES;
        labels.push_back(brief ? label.brief : label.full);
    }
    return labels;
}

void ChessPainter::draw_promotion() const {
    constexpr int RADIUS = 10;
    const Rect panel = layout_.promo_panel;
    canvas_.shadow(panel, RADIUS, 12, 90);
    GameArt::draw_plate(canvas_, panel, RADIUS, Theme::PANEL, Theme::BORDER);
    if (const auto caption = promotion_caption(layout_))
        caption->draw(canvas_);
    const std::vector<std::string_view> labels = promotion_labels(layout_, game_);
    // Labels, buttons, the hovered choice and promo_index all count in the order of promo_moves,
    // so one index serves them all.
    for (int index = 0; index < count_of(labels); ++index) {
        const Rect box = layout_.promo_buttons.rect(index);
        const bool chosen = index == game_.promo_index();
        canvas_.button(box, labels[index], {.hot = controls_.hot.promotion == index, .primary = chosen});
        if (chosen)
            UI::focus_ring(canvas_, box);
    }
}
