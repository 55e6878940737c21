/*
 * Runs the checkers window: keys and mouse presses on the board both end in handle_cell(), which
 * passes the square to the game and starts the computer's search when the turn becomes its own.
 * The search gets the game's state and later hands back hops, which are played on the window's
 * current game. For that reason a new game cancels the search before it replaces the board. Ticks
 * drive the animation and the pulse of the capture notice.
 */
#include "apps/games/checkers/checkers.h"

#include <utility>

#include <fmt/core.h>

#include "apps/games/checkers/checkers_painter.h"
#include "lib/desktop/redraw.h"

namespace {

using Mode = CheckersGame::Mode;

// Brightness in percent: a wave of 0 gives 45 and one of half of PULSE_TICKS gives 100.
// Multiplying before dividing keeps the steps between them in whole numbers.
int pulse_value(Ticks now) {
    constexpr int DIMMEST = 45;
    return DIMMEST + Fade::pulse_wave(now) * (100 - DIMMEST) / (Fade::PULSE_TICKS / 2);
}

} // namespace

void Checkers::start_game(StartScreen::Mode mode) {
    new_game(mode == StartScreen::Mode::TWO ? Mode::TWO_PLAYERS : Mode::COMPUTER);
}

void Checkers::new_game(Mode mode) {
    // Must come before the new game is set: hops found for the old board would otherwise be played
    // on the new one.
    computer_.cancel_search();
    game_ = CheckersGame(mode);
    invalidate();
}

void Checkers::draw_game(Canvas& canvas) {
    CheckersPainter(canvas, game_, hot_, pulse_).draw();
}

void Checkers::game_tick(Ticks now) {
    // Stands before the early return, so it runs on every call, even one that repeats a tick.
    computer_.finish_killed_search();
    // Stores the new tick and compares the old one, so a second call within the same tick does not
    // advance anything twice.
    if (std::exchange(last_tick_, now) == now)
        return;
    if (game_.advance_animation(now))
        invalidate();
    set_shown(*this, pulse_, game_.capture_required() ? pulse_value(now) : 0);
}

// A required capture counts as activity because its notice pulses, and the pulse moves only in
// game_tick().
bool Checkers::game_idle() const {
    return !game_.animation() && !computer_.searching() && !game_.capture_required();
}

void Checkers::game_key(const KeyEvent& event) {
    if (const auto arrow = event.arrow())
        game_.move_cursor(arrow->y, arrow->x);
    else if (event.activates())
        handle_cell(game_.cursor());
    else if (event.key == Key::ESC)
        game_.clear_selection();
    else if (event.key == Key::N)
        new_game(game_.mode());
    else if (event.key == Key::M)
        new_game(game_.mode() == Mode::COMPUTER ? Mode::TWO_PLAYERS : Mode::COMPUTER);
    else
        return;
    invalidate();
}

// Presses are tested against a hit worked out afresh, not against hot_, so they do not depend on
// an earlier move event.
void Checkers::game_mouse(const MouseEvent& event) {
    const BoardHit hit = layout().hit(event.position());
    if (event.is_move())
        set_shown(*this, hot_, hit);
    else if (event.is_press() && hit.button)
        press_button(*hit.button);
    else if (event.is_press() && hit.square)
        handle_cell(*hit.square);
}

void Checkers::press_button(int button) {
    // For the New button this value is COMPUTER but goes unused, as that branch comes first.
    const Mode offered = button == CheckersLayout::TWO_BUTTON ? Mode::TWO_PLAYERS : Mode::COMPUTER;
    if (button == CheckersLayout::NEW_BUTTON)
        new_game(game_.mode());
    else if (offered != game_.mode())
        new_game(offered);
}

void Checkers::handle_cell(int square) {
    game_.handle_cell(square);
    // A click or key may arrive while the computer is still searching; the second test keeps it
    // from starting another search for the same turn.
    if (game_.computer_turn() && !computer_.searching())
        start_computer_turn();
    invalidate();
}

// The task may hand the turn over after the window has gone, and so holds it only weakly.
void Checkers::start_computer_turn() {
    computer_.start_computer_turn(game_.state(), [window = weak_from_this()](const CheckersMoves& hops) {
        if (const auto checkers = std::static_pointer_cast<Checkers>(window.lock())) {
            checkers->game_.play(hops);
            checkers->invalidate();
        }
    });
}

std::vector<App::LayoutBox> Checkers::game_boxes() const {
    using Kind = LayoutBox::Kind;
    const CheckersLayout layout = this->layout();
    std::vector<LayoutBox> boxes{{Kind::CONTROL, "board", layout.board.bounds()}};
    std::ranges::copy(CheckersPainter::text_boxes(game_, layout), std::back_inserter(boxes));
    return boxes;
}

// M turns from one mode to the other, as either of their buttons does.
std::vector<App::Function> Checkers::game_functions() const {
    return {{"move a piece", {"board"}},
            button_function(CheckersLayout::NEW_BUTTON, "a new game", "n"),
            button_function(CheckersLayout::TWO_BUTTON, "two players", "m"),
            button_function(CheckersLayout::COMPUTER_BUTTON, "against the computer", "m")};
}
