/*
 * Collects keys and mouse presses as actions in a short queue and plays them against the game
 * frame by frame. game_tick takes actions from the queue, perform_action steps the game and notes
 * what changed, and draw_game repaints what was noted. The input handlers do not step the game
 * themselves; they queue, restart or change what the window shows. Without the focus no action is
 * played, and the queue waits.
 */
#include "apps/games/skerrit_mice/skerrit_mice.h"

#include <fmt/core.h>

#include "apps/games/skerrit_mice/skerrit_beasts.h"
#include "apps/games/skerrit_mice/skerrit_hud.h"
#include "apps/games/skerrit_mice/skerrit_painter.h"
#include "apps/games/skerrit_mice/skerrit_palette.h"

namespace {

std::optional<Point> direction_for(const KeyEvent& event) {
    switch (event.key) {
    case Key::W: return SkerritDir::UP;
    case Key::A: return SkerritDir::LEFT;
    case Key::S: return SkerritDir::DOWN;
    case Key::D: return SkerritDir::RIGHT;
    default: return event.arrow();
    }
}

} // namespace

SkerritMice::Status SkerritMice::status() const {
    // The first state that holds gives the line, so a pause hides even the end of a game, and an
    // armed jump hides the feedback's message.
    if (paused_)
        return {"Paused — window not focused. Click to continue.", Theme::YELLOW};
    // Tested ahead of is_over, so a win gets its own words even if it also counts as over.
    if (game_.status() == SkerritGame::Status::WON)
        return {fmt::format("Level cleared in {} ticks! N starts a new game.", game_.tick_count()), Theme::GREEN};
    if (game_.is_over())
        return {"Game over. N or New Game starts again.", SkerritPalette::GAME_OVER_COLOR};
    if (jump_armed_)
        return {"Jump: choose a direction (arrows/WASD), Esc cancels.", Theme::BLUE};
    if (std::string message = feedback_.message(); !message.empty())
        return {std::move(message), Theme::TEXT};
    return {"Eat all crumbs and cheese. Press . to wait a tick.", Theme::DIM};
}

// The list of keys is drawn last, over whatever a partial repaint painted under it.
void SkerritMice::draw_game(Canvas& canvas) {
    if (must_repaint_all())
        notes_.note_everything();
    const SkerritLayout layout = this->layout();
    notes_.repaint(canvas, layout, SkerritPainter(canvas, *this));
    if (!layout.keys.empty())
        keys_.draw(canvas, game_boxes());
}

void SkerritMice::game_tick(Ticks now) {
    const bool paused = !has_focus();
    // exchange stores the new state and hands back the old, so a change is noted once and not
    // again on every frame.
    if (std::exchange(paused_, paused) != paused) {
        // The effects' time runs on while the window is paused, so the focus regained shows them as they are then.
        if (paused)
            notes_.note_header_and_footer();
        else
            notes_.note_everything();
    }
    if (paused)
        return;
    // At 2 actions a frame, a full queue of 8 takes four frames to play out.
    for (int steps = 0; steps < MAX_STEPS_PER_FRAME && !queue_.empty(); ++steps)
        perform_action(queue_.shift(), now);
    feedback_.update_animations(game_.board(), now);
}

void SkerritMice::game_key(const KeyEvent& event) {
    // A list of keys that hides leaves the picture under it to paint again.
    if (!layout().keys.empty() && keys_.key(event, game_boxes(), [this] { notes_.note_everything(); }))
        return;
    switch (event.key) {
    case Key::TAB: cycle_focus(event.shift ? -1 : 1); break;
    case Key::ESC:
        jump_armed_ = false;
        focus_button_.reset();
        break;
    case Key::ENTER: activate_button(focus_button_); break;
    case Key::N:
    case Key::R: new_game(); break;
    case Key::J: jump_armed_ = !jump_armed_; break;
    // Space jumps the way the mouse faces, or to the right while it has no direction.
    case Key::SPACE: jump(game_.mouse_dir() == SkerritDir::NONE ? SkerritDir::RIGHT : game_.mouse_dir()); break;
    case Key::PERIOD:
    case Key::Z: queue_action(SkerritAction::wait()); break;
    default: direction_key(event);
    }
    notes_.note_header_and_footer();
}

void SkerritMice::direction_key(const KeyEvent& event) {
    const std::optional<Point> dir = direction_for(event);
    if (dir && (jump_armed_ || event.shift))
        jump(*dir);
    else if (dir)
        queue_action(SkerritAction::move(*dir));
}

void SkerritMice::jump(Point dir) {
    // Disarmed even if the game is over and the action is dropped, so one press of J serves one
    // jump.
    jump_armed_ = false;
    queue_action(SkerritAction::jump(dir));
}

void SkerritMice::cycle_focus(int step) {
    if (layout().compact)
        return;
    // Without a focused button Tab gives -1 + 1 = 0, Wait, and Shift+Tab gives 0 - 1 = -1, which
    // floor_mod wraps to 1, New Game.
    const int before_first = step > 0 ? -1 : 0;
    focus_button_ = floor_mod(focus_button_.value_or(before_first) + step, SkerritLayout::BUTTON_COUNT);
}

void SkerritMice::game_mouse(const MouseEvent& event) {
    if (!layout().keys.empty() && keys_.mouse(event, game_boxes(), [this] { notes_.note_everything(); }))
        return;
    const std::optional<int> button = layout().button_at(event.position());
    if (event.is_move() && !layout().keys.empty() && keys_.hover(event.position(), game_boxes()))
        notes_.note_everything();
    // hot_button_ changes on moves alone. In a compact window button_at finds nothing, so a press
    // activates nothing.
    if (event.is_press())
        activate_button(button);
    else if (event.is_move() && std::exchange(hot_button_, button) != button)
        notes_.note_header_and_footer();
}

void SkerritMice::activate_button(std::optional<int> index) {
    // An empty index equals neither constant, so Enter without a focused button and a press beside
    // the buttons do nothing.
    if (index == SkerritLayout::NEW_BUTTON)
        new_game();
    else if (index == SkerritLayout::WAIT_BUTTON)
        queue_action(SkerritAction::wait());
}

void SkerritMice::new_game(uint64_t seed) {
    seed_ = seed;
    // The feedback is replaced and the queue emptied along with the game, or effects and actions
    // of the old game would carry over into the new one. The focused and the hot button stay as
    // they are.
    game_.reset_with_seed(level_, seed);
    feedback_ = SkerritFeedback(notes_);
    queue_.clear();
    jump_armed_ = false;
    notes_.note_everything();
}

void SkerritMice::queue_action(SkerritAction action) {
    if (!game_.is_over())
        queue_.push(action);
}

void SkerritMice::perform_action(SkerritAction action, Ticks now) {
    // The step changes the game's board, so a copy is kept to find the cells that differ.
    const SkerritBoard before = game_.board();
    // Figures are noted before and after the step: the cells that they leave must be painted again
    // as well as those that they enter.
    note_figures();
    game_.step(action);
    note_figures();
    for (int pos = 0; pos < SkerritBoard::CELLS; ++pos)
        if (game_.board().cell(pos) != before.cell(pos))
            notes_.note_cell(pos);
    notes_.note_header_and_footer();
    feedback_.read_events(game_.events(), now);
    // Emptying the queue also ends the loop in game_tick, so nothing is played after the final
    // step.
    if (game_.is_over())
        queue_.clear();
}

void SkerritMice::note_figures() {
    notes_.note_cell(game_.mouse());
    for (const SkerritCreature& creature : game_.creatures()) {
        notes_.note_cell(creature.pos);
        // The creature's figure also reaches into this cell, which would keep a stale part of it
        // if it were left out.
        notes_.note_cell(SkerritBeasts::overhang(creature));
    }
}

std::vector<App::LayoutBox> SkerritMice::game_boxes() const {
    using enum LayoutBox::Kind;
    const SkerritLayout layout = this->layout();
    std::vector<LayoutBox> boxes{
        {BAND, "header", layout.header}, {BAND, "footer", layout.footer}, {CONTROL, "board", layout.cells.bounds()}};
    // The footer's lines write keys, the status line among them ("N starts a new game").
    const auto add_text = [&](std::string name, Rect box, std::string text, FontId font = Gfx::SMALL,
                              LayoutBox::Writes writes = LayoutBox::Writes::CONTENT) {
        boxes.push_back({.kind = TEXT,
                         .name = std::move(name),
                         .rect = box,
                         .text = std::move(text),
                         .font = font,
                         .writes = writes});
    };
    for (const SkerritHud::Chip& chip : SkerritHud::chips(SkerritPainter::chip_row(layout), layout.compact, game_))
        add_text(fmt::format("counter {}", ordinal(chip.kind)), chip.box, chip.label);
    // The lines come from the same functions that the painter draws from, so the boxes tell what
    // is painted.
    for (const SkerritPainter::Line& line : SkerritPainter::header_lines(*this, layout))
        add_text(line.name, line.box(), line.text, line.font);
    for (const SkerritPainter::Line& line : SkerritPainter::footer_lines(*this, layout))
        add_text(line.name, line.box(), line.text, line.font, LayoutBox::Writes::KEYS);
    // A compact window ends here, as it paints neither buttons nor badges.
    if (layout.compact) {
        keys_.tell(boxes, game_functions(), layout.keys, client_rect());
        return boxes;
    }
    for (int index = 0; index < SkerritLayout::BUTTON_COUNT; ++index)
        boxes.push_back({.kind = CONTROL,
                         .name = fmt::format("button {}", index),
                         .rect = layout.button_rect(index),
                         .text = std::string(SkerritPainter::BUTTON_LABELS[index])});
    for (const SkerritHud::Badge& badge :
         SkerritHud::power_badges(layout.header.right() - layout.margin, game_.powers()))
        add_text(badge.label, badge.box, badge.label);
    return boxes;
}

std::vector<App::Function> SkerritMice::game_functions() const {
    return {button_function(SkerritLayout::NEW_BUTTON, "a new game", "n"),
            button_function(SkerritLayout::WAIT_BUTTON, "wait", ".")};
}
