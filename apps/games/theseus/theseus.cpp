/*
 * Runs the maze window: input passes through layers, the about panel first, then the start screen,
 * then the game, where it ends as calls on game_, which holds the maze and the run. activate is
 * the common path of shortcut keys and button presses. hover_ holds what the pointer is on, and
 * drag_wall_ the wall last toggled by the press in progress; both are reset when the panel opens.
 * Opening the panel also stops a run, and closing it restores the earlier state.
 */
#include "apps/games/theseus/theseus.h"

#include <fmt/core.h>

#include "apps/games/theseus/theseus_painter.h"
#include "lib/desktop/redraw.h"

using TheseusRules::Direction;

namespace {

using enum TheseusButton;

struct Shortcut {
    Key key;
    TheseusButton button;
};
// Where a button has two keys, game_functions tells the first, so S must stand ahead of SPACE to
// be the one named.
constexpr Shortcut SHORTCUTS[] = {
    {Key::DIGIT_1, WALL}, {Key::DIGIT_2, START}, {Key::DIGIT_3, GOAL}, {Key::G, RANDOMIZE},
    {Key::M, LAYOUT},     {Key::D, DIFFICULTY},  {Key::B, BEHAVIOR},   {Key::S, STEP},
    {Key::SPACE, STEP},   {Key::P, RUN},         {Key::T, TRACE},      {Key::R, RESET},
};

std::optional<TheseusButton> button_of(Key key) {
    for (const auto& shortcut : SHORTCUTS) {
        if (shortcut.key == key)
            return shortcut.button;
    }
    return std::nullopt;
}

std::optional<Direction> direction_of(const KeyEvent& event) {
    for (const Direction direction : TheseusRules::DIRECTIONS) {
        if (event.arrow() == Point{col_delta(direction), row_delta(direction)})
            return direction;
    }
    return std::nullopt;
}

} // namespace

void Theseus::draw(Canvas& canvas) {
    StartScreenHost::draw(canvas);
    // draw_game adds the panel itself, so here it is added only over the start screen.
    if (start_open())
        draw_about(canvas);
}

void Theseus::draw_game(Canvas& canvas) {
    TheseusPainter(canvas, game_, hover_).draw();
    draw_about(canvas);
}

void Theseus::draw_about(Canvas& canvas) {
    if (about_.is_open())
        about_.draw(canvas);
    // Painted after the panel, so the button stays in sight and can close what it opened.
    TheseusPainter(canvas, game_, hover_).draw_about_button(about_.is_open());
}

// Without the focus a run stays switched on, but waits.
void Theseus::game_tick(Ticks) {
    // Keeps the last frame's focus, so that the first frame after its return resumes the run once
    // and repaints.
    const bool had_focus = std::exchange(focused_, has_focus());
    if (!focused_) {
        game_.suspend();
        return;
    }
    if (!had_focus)
        game_.resume();
    if (game_.tick() || !had_focus)
        invalidate();
}

void Theseus::key(const KeyEvent& event) {
    // An open panel takes every key, and A or Esc closes it; so A toggles the panel and does not
    // go on to the shortcuts.
    if (about_.is_open() && (event.key == Key::A || event.key == Key::ESC))
        close_about();
    else if (about_.is_open())
        about_.key(event);
    else if (event.key == Key::A)
        open_about();
    else
        StartScreenHost::key(event);
}

void Theseus::mouse(const MouseEvent& event) {
    if (about_.is_open())
        about_mouse(event);
    else if (start_open())
        title_mouse(event);
    else
        game_mouse(event);
}

void Theseus::open_about() {
    drag_wall_.reset();
    hover_ = {};
    // Read before the run is switched off, since close_about puts this value back: a run under way
    // gives true and goes on afterwards, a maze at rest gives false and stays at rest.
    about_resume_ = game_.running();
    game_.set_running(false);
    about_.open();
}

void Theseus::close_about() {
    hover_ = {};
    game_.set_running(about_resume_);
    about_.close();
}

void Theseus::about_mouse(const MouseEvent& event) {
    const Point pointer = event.position();
    // On the About button the panel's own hover is cleared, so one of them is lit at a time. A
    // press on that button closes the panel without being offered to it; any other press closes it
    // only if the panel does not take it.
    if (event.is_move() && hover_about_button(pointer))
        about_.clear_hover();
    else if (event.is_move())
        about_.hover(pointer);
    else if (event.is_wheel())
        about_.wheel(event.wheel);
    else if (event.is_press() && (layout().button_at(pointer) == ABOUT || !about_.press(pointer)))
        close_about();
}

void Theseus::title_mouse(const MouseEvent& event) {
    if (!hover_about_button(event.position())) {
        start_screen().mouse(event);
        return;
    }
    // Over the About button the start screen gets no events, so its hover must be cleared here.
    start_screen().clear_hover();
    if (event.is_press())
        open_about();
}

// For the layers that cover every other button. Answers whether the pointer is on it.
bool Theseus::hover_about_button(Point pointer) {
    const bool over = layout().button_at(pointer) == ABOUT;
    set_shown(*this, hover_, over ? TheseusHover{ABOUT} : TheseusHover{});
    return over;
}

void Theseus::game_key(const KeyEvent& event) {
    // Shift turns the step round: Shift+Tab from mode 0 gives -1, which floor_mod wraps to the
    // last mode.
    const int step = event.shift ? -1 : 1;
    // Shortcuts are looked up first, then arrows. Enter depends on the mode: it toggles the run in
    // wall mode and places a marker at the cursor in the others. A key without a use returns
    // before the repaint.
    if (const auto button = button_of(event.key))
        activate(*button, step);
    else if (const auto direction = direction_of(event))
        arrow_key(*direction, event.shift);
    else if (event.key == Key::TAB)
        set_edit_mode(EditMode{floor_mod(ordinal(game_.edit_mode()) + step, TheseusGame::EDIT_MODES)});
    else if (event.key == Key::ENTER && game_.edit_mode() == EditMode::WALL)
        game_.toggle_run();
    else if (event.key == Key::ENTER)
        place_marker(game_.cursor());
    else
        return;
    invalidate();
}

// The step says which way an option goes.
void Theseus::activate(TheseusButton button, int step) {
    switch (button) {
    case WALL: return set_edit_mode(EditMode::WALL);
    case START: return set_edit_mode(EditMode::START);
    case GOAL: return set_edit_mode(EditMode::GOAL);
    case RANDOMIZE: return game_.randomize_maze();
    case LAYOUT: return game_.cycle_layout(step);
    case DIFFICULTY: return game_.cycle_difficulty(step);
    case BEHAVIOR: return game_.cycle_behavior(step);
    case STEP: return game_.step_once();
    case RUN: return game_.toggle_run();
    case TRACE: return game_.start_retrace();
    case RESET: return game_.reset_all();
    case ABOUT: return open_about();
    }
}

void Theseus::set_edit_mode(EditMode mode) {
    game_.set_edit_mode(mode);
    // Only the button's hover is kept, since the wall or cell under the pointer belongs to the
    // mode that ends.
    hover_ = {hover_.button};
    drag_wall_.reset();
}

void Theseus::arrow_key(Direction direction, bool shift) {
    // Shift toggles the wall on that side of the cursor's cell; in the marker modes it is ignored
    // and the cursor moves.
    if (shift && game_.edit_mode() == EditMode::WALL)
        game_.toggle_wall({game_.cursor(), direction});
    else
        game_.move_cursor(direction);
}

void Theseus::place_marker(TheseusCell cell) {
    // game_key and press_at come here only outside wall mode, so the other case is the goal.
    if (game_.edit_mode() == EditMode::START)
        game_.set_start_cell(cell);
    else
        game_.set_goal_cell(cell);
}

void Theseus::game_mouse(const MouseEvent& event) {
    if (event.is_move())
        set_shown(*this, hover_, hover_at(event.position()));
    else if (event.is_press())
        press_at(event.position());
    else if (event.is_drag())
        drag_at(event.position());
    else if (event.is_release())
        drag_wall_.reset();
}

TheseusHover Theseus::hover_at(Point pointer) const {
    const TheseusLayout places = layout();
    // Only the target that the mode can edit is filled in, and press_at tells by it what to do.
    if (game_.edit_mode() == EditMode::WALL)
        return {.button = places.button_at(pointer), .wall = places.wall_at(pointer)};
    return {.button = places.button_at(pointer), .cell = places.cell_at(pointer)};
}

void Theseus::press_at(Point pointer) {
    const TheseusHover target = hover_at(pointer);
    if (target.button) {
        activate(*target.button);
    } else if (target.cell) {
        place_marker(*target.cell);
    } else if (target.wall) {
        // Remembered so that the drag which follows does not toggle the same wall back.
        drag_wall_ = hover_.wall = target.wall;
        game_.toggle_wall(*target.wall);
    } else {
        return;
    }
    invalidate();
}

// A drag toggles each wall line that it comes to, once.
void Theseus::drag_at(Point pointer) {
    const auto wall = hover_at(pointer).wall;
    set_shown(*this, hover_.wall, wall);
    // Off the wall lines wall is empty and drag_wall_ keeps its value, so leaving a wall and
    // coming straight back to it changes nothing. In the marker modes hover_at gives no wall, so a
    // drag toggles nothing.
    if (wall && wall != drag_wall_) {
        drag_wall_ = wall;
        game_.toggle_wall(*wall);
        invalidate();
    }
}

std::vector<App::LayoutBox> Theseus::game_boxes() const {
    using Kind = LayoutBox::Kind;
    const TheseusLayout layout = this->layout();
    std::vector<LayoutBox> boxes{{Kind::CONTROL, "board", layout.board()}};
    for (int button = 0; button <= ordinal(TheseusButton::ABOUT); ++button)
        boxes.push_back({Kind::CONTROL, fmt::format("button {}", button), layout.button_rect(TheseusButton(button))});
    const Rect column = layout.column();
    const int about = layout.button_rect(TheseusButton::ABOUT).left() - 6;
    const FontId status_font = layout.compact() ? Gfx::SMALL : Gfx::BOLD;
    boxes.push_back({Kind::TEXT, "status",
                     Rect::between(column.left(), layout.compact() ? 4 : 12, about,
                                   (layout.compact() ? 4 : 12) + Canvas::font_h(status_font))});
    if (layout.compact())
        return boxes;
    // The two hint lines stand a step of 14 pixels apart.
    const int small_h = std::min(Canvas::font_h(Gfx::SMALL), 14),
              below = layout.button_rect(TheseusButton::STEP).bottom();
    boxes.push_back({Kind::TEXT, "stats", column.inset(0, 33, 0, 0).with_height(small_h)});
    // below + 5 and below + 19 lie 14 apart and small_h is at most 14, so the two hint boxes do
    // not overlap.
    boxes.push_back({Kind::TEXT, "mode hint", column.inset(0, below + 5, 0, 0).with_height(small_h)});
    boxes.push_back({Kind::TEXT, "key hint", column.inset(0, below + 19, 0, 0).with_height(small_h)});
    return boxes;
}

// Each button with the first of its keys; About has none.
std::vector<App::Function> Theseus::game_functions() const {
    // Kept in the order of TheseusButton, as the loop uses the button's number as the index.
    static constexpr std::string_view NAMES[] = {"wall mode",  "start mode",     "goal mode",     "a random maze",
                                                 "the layout", "the difficulty", "the behaviour", "a step",
                                                 "run",        "trace back",     "reset",         "about"};
    std::vector<Function> functions{{"edit the maze", {"board"}}};
    for (int button = 0; button <= ordinal(ABOUT); ++button) {
        // ABOUT is not in the table, so its search gives the end, which must be tested before the
        // key is read.
        const auto shortcut = std::ranges::find(SHORTCUTS, TheseusButton(button), &Shortcut::button);
        functions.push_back(
            button_function(button, std::string(NAMES[button]),
                            shortcut == std::end(SHORTCUTS) ? std::string() : std::string(key_name(shortcut->key))));
    }
    return functions;
}
