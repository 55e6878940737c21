/*
 * Turns keys, clicks and ticks into a match of rock, paper, scissors and paints it. The layout is
 * worked out anew from the client size at each use, so drawing, hit tests and scrolling agree on
 * the places. One index stands for a control everywhere: the moves go by their values, the
 * new-match button by FOCUS_NEW. Each draw leaves its texts behind for game_boxes(), which thus
 * describes the last picture.
 */
#include "apps/games/rock_paper_scissors/rock_paper_scissors.h"

#include <fmt/core.h>

#include "apps/games/rock_paper_scissors/rps_header.h"
#include "apps/games/rock_paper_scissors/rps_history.h"
#include "apps/games/rock_paper_scissors/rps_move_button.h"
#include "apps/games/rock_paper_scissors/rps_reveal.h"
#include "apps/games/shell/game_art.h"
#include "lib/base/text.h"
#include "lib/desktop/redraw.h"
#include "lib/platform/port.h"
#include "lib/ui/ui.h"

namespace {

constexpr std::string_view HINT = "R / P / S play  •  Arrows select  •  Enter  •  N new match", NEW_MATCH = "New Match";

// Digits count from 1 and moves from 0, so the digit 2 gives the move of value 1. An empty
// optional compares less than any number, so a key without a digit goes on to be read by its name.
std::optional<RpsMove> move_for(const KeyEvent& event) {
    if (const auto digit = event.digit(); digit >= 1 && digit <= Rps::MOVE_COUNT)
        return static_cast<RpsMove>(*digit - 1);
    return Rps::parse_move(event.name());
}

// A move's box and the function that plays it refer to each other by this name, so both must take
// it from here.
std::string move_name(int index) {
    return fmt::format("move {}", index);
}

} // namespace

void RockPaperScissors::draw_game(Canvas& canvas) {
    const RpsLayout places = layout();
    canvas.clear(Theme::WINDOW);
    RpsPen pen(canvas);
    RpsHeader(pen, places, match_).draw();
    for (int index = 0; index < Rps::MOVE_COUNT; ++index) {
        pen.hold_in(move_name(index));
        RpsMoveButton{static_cast<RpsMove>(index), places.moves.rect(index), hot_ == index, focus_.is_on(index)}.draw(
            pen);
    }
    pen.hold_in("");
    RpsReveal::draw(pen, places, match_);
    RpsHistory::draw(pen, places, match_.journal(), history_scroll_);
    draw_footer(pen, places);
    // Taken last, once every part has drawn; game_boxes() reports these texts until the next draw
    // replaces them.
    drawn_texts_ = pen.take();
}

void RockPaperScissors::draw_footer(RpsPen& pen, const RpsLayout& layout) const {
    const bool focused = focus_.is_on(RpsLayout::FOCUS_NEW);
    pen.canvas().button(layout.new_button, NEW_MATCH, {.hot = hot_ == RpsLayout::FOCUS_NEW, .primary = focused});
    if (focused)
        UI::focus_ring(pen.canvas(), layout.new_button);
    if (layout.form == RpsLayout::Form::NORMAL)
        pen.centered_fit("hint", layout.hint, HINT, Theme::DIM, Gfx::SMALL);
}

void RockPaperScissors::game_tick(Ticks now) {
    if (match_.advance_reveal(now))
        invalidate();
}

void RockPaperScissors::game_key(const KeyEvent& event) {
    switch (event.key) {
    case Key::LEFT: focus_.move(-1); break;
    case Key::RIGHT: focus_.move(1); break;
    case Key::TAB: focus_.move(event.shift ? -1 : 1); break;
    case Key::UP: scroll_history(1); break;
    case Key::DOWN: scroll_history(-1); break;
    case Key::PAGE_UP: scroll_history(layout().history_visible_lines()); break;
    case Key::PAGE_DOWN: scroll_history(-layout().history_visible_lines()); break;
    case Key::ENTER:
    case Key::SPACE: activate_focus(); break;
    case Key::N: new_match(); break;
    default:
        if (const auto move = move_for(event))
            play_move(*move);
    }
    // Asked for after every key, since new_match() and play_move() do not ask for a repaint
    // themselves.
    invalidate();
}

void RockPaperScissors::game_mouse(const MouseEvent& event) {
    const std::optional<int> control = layout().control_at(event.position());
    if (event.is_wheel()) {
        // The sign turns: a wheel of -1 scrolls one line toward older entries.
        scroll_history(-event.wheel);
    } else if (event.is_move()) {
        set_shown(*this, hot_, control);
    } else if (event.is_press() && control) {
        // The focus goes first, because activate_focus() acts on whatever holds it. It stays
        // there, so Enter then repeats the press.
        focus_.set(*control);
        activate_focus();
        invalidate();
    }
}

// An index other than FOCUS_NEW is cast straight to a move, so the moves' indexes must equal their
// values.
void RockPaperScissors::activate_focus() {
    if (focus_.is_on(RpsLayout::FOCUS_NEW))
        new_match();
    else
        play_move(static_cast<RpsMove>(focus_.index()));
}

void RockPaperScissors::new_match() {
    match_ = RpsMatch();
    history_scroll_ = 0;
}

void RockPaperScissors::play_move(RpsMove move) {
    match_.play_move(move, Port::ticks());
    // Back to the newest entries, however far the journal was scrolled.
    history_scroll_ = 0;
}

void RockPaperScissors::scroll_history(int lines) {
    const int most = layout().max_history_scroll(match_.journal().len());
    set_shown(*this, history_scroll_, std::clamp(history_scroll_ + lines, 0, most));
}

std::vector<App::LayoutBox> RockPaperScissors::game_boxes() const {
    using Kind = LayoutBox::Kind;
    const RpsLayout layout = this->layout();
    std::vector<LayoutBox> boxes{
        {Kind::BAND, "header", layout.header},
        {Kind::BAND, "reveal", layout.reveal},
        {.kind = Kind::CONTROL, .name = "New Match", .rect = layout.new_button, .text = std::string(NEW_MATCH)}};
    // A history too low for a line is not drawn.
    if (layout.history.height() >= layout.history_line_h)
        boxes.push_back({Kind::BAND, "history", layout.history});
    for (int move = 0; move < layout.moves.count(); ++move)
        boxes.push_back({Kind::CONTROL, move_name(move), layout.moves.rect(move)});
    // The texts of the last picture, the moves' names and letters among them.
    boxes.insert(boxes.end(), drawn_texts_.begin(), drawn_texts_.end());
    return boxes;
}

// Each move has its digit, and its letter as well.
std::vector<App::Function> RockPaperScissors::game_functions() const {
    std::vector<Function> functions{{"a new match", {"New Match"}, "n"}};
    // The last text is the key, the digit that move_for() turns back into this move: "1" plays
    // move 0.
    for (int move = 0; move < Rps::MOVE_COUNT; ++move)
        functions.push_back({fmt::format("play {}", Text::downcase(Rps::label(static_cast<RpsMove>(move)))),
                             {move_name(move)},
                             std::to_string(move + 1)});
    return functions;
}
