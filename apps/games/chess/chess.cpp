/*
 * Turns keys, pointer events and ticks into calls on the game, and lists what the window shows as
 * layout boxes. An open promotion takes over: keys go to its own handler and the pointer finds
 * nothing but its choices. Otherwise Enter, the shortcut keys and presses on buttons all meet in
 * activate, which treats the focus index as a button number or the board. Drawing builds a new
 * painter from the game and the controls, so a change shows only after a redraw is asked for.
 */
#include "apps/games/chess/chess.h"

#include <fmt/core.h>

#include "apps/games/chess/chess_painter.h"
#include "lib/desktop/redraw.h"
#include "lib/ui/ui.h"

namespace {

constexpr int PULSE_SLOT_TICKS = 3;

// Up adds to the rank, because the eighth rank is drawn at the top. W, A, S and D are taken here,
// so board_key never sees them as shortcuts.
std::optional<ChessSquare::Step> cursor_step(Key key) {
    switch (key) {
    case Key::LEFT:
    case Key::A: return {{-1, 0}};
    case Key::RIGHT:
    case Key::D: return {{1, 0}};
    case Key::UP:
    case Key::W: return {{0, 1}};
    case Key::DOWN:
    case Key::S: return {{0, -1}};
    default: return std::nullopt;
    }
}

} // namespace

void Chess::start_game(StartScreen::Mode mode) {
    new_game(mode == StartScreen::Mode::TWO ? ChessGame::Mode::TWO_PLAYERS : ChessGame::Mode::COMPUTER);
}

// Replacing both objects drops the old game together with its selection, animation and open
// promotion, and puts the focus back on the board.
void Chess::new_game(ChessGame::Mode mode) {
    game_ = ChessGame(mode);
    controls_ = {};
}

void Chess::draw_game(Canvas& canvas) {
    ChessPainter(canvas, game_, controls_).draw();
}

// The computer gets its slice before the animation is looked at. A moving piece needs a redraw at
// each tick, while the check highlight alone changes only with its slot: ticks 30 to 32 give slot
// 10 and tick 33 gives 11.
void Chess::game_tick(Ticks now) {
    game_.advance_ai();
    if (game_.advance_animation(now))
        invalidate();
    else if (game_.state().status() == ChessState::Status::CHECK)
        set_shown(*this, pulse_slot_, now / PULSE_SLOT_TICKS);
}

// Each of these three needs game_tick to go on running: the search, a piece on its way and the
// pulse of the check highlight.
bool Chess::game_idle() const {
    return !game_.thinking() && !game_.animation() && game_.state().status() != ChessState::Status::CHECK;
}

void Chess::game_key(const KeyEvent& event) {
    // The same key can mean different things: N picks a knight while the promotion is open and
    // starts a new game otherwise. A key without meaning causes no redraw.
    if (game_.promotion_open() ? promotion_key(event) : board_key(event))
        invalidate();
}

bool Chess::board_key(const KeyEvent& event) {
    if (const auto step = cursor_step(event.key)) {
        // The focus moves to the board first, so that a following Enter acts on the square and not
        // on the button that had the focus.
        controls_.focus.set(ChessControls::FOCUS_BOARD);
        game_.move_cursor(*step);
        return true;
    }
    switch (event.key) {
    case Key::ENTER:
    case Key::SPACE: activate(controls_.focus.index()); break;
    case Key::ESC: game_.cancel_selection(); break;
    case Key::N: activate(ChessLayout::BUTTON_NEW_GAME); break;
    case Key::M: activate(ChessLayout::BUTTON_MODE); break;
    case Key::TAB:
        controls_.focus.move(1);
        game_.clear_message();
        break;
    default: return false;
    }
    return true;
}

// Tab, M and the letter steps mean nothing here, so the focus and the mode stay as they are until
// a piece is chosen or the move is cancelled.
bool Chess::promotion_key(const KeyEvent& event) {
    switch (event.key) {
    case Key::LEFT: game_.move_promotion_choice(-1); break;
    case Key::RIGHT: game_.move_promotion_choice(1); break;
    case Key::ENTER:
    case Key::SPACE: game_.confirm_promotion(game_.promo_index()); break;
    case Key::ESC: game_.cancel_selection(); break;
    case Key::Q: game_.choose_promotion_type(ChessKind::QUEEN); break;
    case Key::R: game_.choose_promotion_type(ChessKind::ROOK); break;
    case Key::B: game_.choose_promotion_type(ChessKind::BISHOP); break;
    case Key::N: game_.choose_promotion_type(ChessKind::KNIGHT); break;
    default: return false;
    }
    return true;
}

void Chess::game_mouse(const MouseEvent& event) {
    if (event.is_move()) {
        set_shown(*this, controls_.hot, controls_at(event.position()));
    } else if (event.is_press()) {
        // The target is worked out afresh from the press and does not depend on an earlier pointer
        // move.
        press(controls_at(event.position()));
        invalidate();
    }
}

ChessControls::Hover Chess::controls_at(Point point) const {
    const ChessLayout parts = layout();
    // Square and button stay empty here, so a press beside the choices cannot reach the board
    // behind them.
    if (game_.promotion_open())
        return {.promotion = parts.promo_buttons.index_at(point)};
    return {.square = parts.cell_at(point), .button = parts.buttons.index_at(point)};
}

void Chess::press(const ChessControls::Hover& target) {
    // A press on a square, a promotion choice or empty space gives the focus to the board; only a
    // button takes it for itself.
    controls_.focus.set(target.button.value_or(ChessControls::FOCUS_BOARD));
    if (target.promotion)
        game_.confirm_promotion(*target.promotion);
    else if (target.button)
        activate(*target.button);
    else if (target.square)
        game_.click_square(*target.square);
}

// A new game keeps the current mode. Any number other than the two buttons counts as the board,
// which is how FOCUS_BOARD gets here.
void Chess::activate(int control) {
    if (control == ChessLayout::BUTTON_NEW_GAME)
        new_game(game_.mode());
    else if (control == ChessLayout::BUTTON_MODE)
        game_.toggle_mode();
    else
        game_.activate_board();
}

std::vector<App::LayoutBox> Chess::game_boxes() const {
    using Kind = LayoutBox::Kind;
    // The local name hides the method, hence the explicit this.
    const ChessLayout layout = this->layout();
    const GameFrame& frame = layout.frame;
    // The promotion holds the window while it is open, over the rest, which cannot be reached then.
    if (game_.promotion_open()) {
        std::vector<LayoutBox> boxes{{Kind::POPUP, "promotion", layout.promo_panel}};
        if (const auto caption = ChessPainter::promotion_caption(layout))
            boxes.push_back({.kind = Kind::TEXT,
                             .name = caption->name,
                             .rect = caption->box(),
                             .text = caption->text,
                             .font = caption->font,
                             .owner = "promotion"});
        // The labels and the button rectangles share one index, so label 2 belongs to the button
        // at index 2.
        const std::vector<std::string_view> labels = ChessPainter::promotion_labels(layout, game_);
        for (int index = 0; index < count_of(labels); ++index)
            boxes.push_back({.kind = Kind::CONTROL,
                             .name = fmt::format("promotion {}", index),
                             .rect = layout.promo_buttons.rect(index),
                             .text = std::string(labels[index]),
                             .owner = "promotion"});
        return boxes;
    }
    std::vector<LayoutBox> boxes = board_boxes(layout.board, layout.buttons);
    // The rank and file names count from 0, so "file 0" is the box of the letter a.
    for (int line = 0; line < 8 && layout.labelled; ++line) {
        boxes.push_back({Kind::TEXT, fmt::format("file {}", line), layout.file_label(line)});
        boxes.push_back({Kind::TEXT, fmt::format("rank {}", line), layout.rank_label(line)});
    }
    const int small_h = Canvas::font_h(Gfx::SMALL);
    const std::string status = ChessPainter::status_text(game_);
    // A compact window has one header line, so the status is shortened to fit and the info and
    // hint lines are left out. A header of 30 with a font 12 high puts the text at 9.
    if (frame.compact) {
        boxes.push_back({.kind = Kind::TEXT,
                         .name = "status",
                         .rect = frame.text_line((frame.header_h - small_h) / 2, small_h),
                         .text = UI::ellipsis(status, frame.room(), Gfx::SMALL),
                         .font = Gfx::SMALL});
        return boxes;
    }
    // Centred on its line, as tall as its font.
    const Rect status_line = Rect::at(0, 10, frame.client.width, 26);
    boxes.push_back({.kind = Kind::TEXT,
                     .name = "status",
                     .rect = status_line.centered({status_line.width(), Canvas::font_h(Gfx::TITLE)}),
                     .text = status,
                     .font = Gfx::TITLE});
    boxes.push_back({Kind::TEXT, "info", Rect::at(0, 40, frame.client.width, 18)});
    boxes.push_back({Kind::TEXT, "hint", frame.text_line(frame.client.height - 21, small_h)});
    return boxes;
}

// The board is played by pointer or by the arrows and Enter; while the promotion is open only its choices are in reach.
std::vector<App::Function> Chess::game_functions() const {
    return {{"move a piece", {"board"}},
            button_function(ChessLayout::BUTTON_NEW_GAME, "a new game", "n"),
            button_function(ChessLayout::BUTTON_MODE, "two players or the computer", "m")};
}
