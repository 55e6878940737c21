/*
 * Paints the window from the game's state, the hover and a layout computed from the canvas size.
 * draw() clears the canvas first, then goes from the status down to the actions; compact layouts
 * leave out the statistics and hints and use shorter labels. Every button goes through
 * draw_button(), which looks up its rectangle and hover state, and the plain text lines share
 * draw_line(). Nothing here changes the game.
 */
#include "apps/games/theseus/theseus_painter.h"

#include "apps/games/theseus/theseus_board_painter.h"
#include "lib/ui/ui.h"

namespace {

struct EditModeLook {
    TheseusButton button;
    std::string_view label, hint;
};

// Indexed by the ordinal of the game's edit mode, so the entries must keep the order of that enum.
constexpr EditModeLook EDIT_MODES[TheseusGame::EDIT_MODES] = {
    {TheseusButton::WALL, "Wall", "Wall mode: click or drag a wall line, or Shift+arrows from the cursor."},
    {TheseusButton::START, "Start", "Start mode: click a cell or use arrows + Enter to place the mouse."},
    {TheseusButton::GOAL, "Goal", "Goal mode: click a cell or use arrows + Enter to place the goal."},
};
// Indexed by the ordinal of the status tone; a new tone needs a colour at its place here.
constexpr Color TONE_COLORS[] = {Theme::DIM, Theme::TEXT, Theme::YELLOW, Theme::GREEN};
constexpr std::string_view KEY_HINT =
    "S step • P run • T trace • R reset • G random • M maze • D diff • B search • A about";

} // namespace

void TheseusPainter::draw() {
    canvas_.clear(Theme::WINDOW);
    draw_status();
    draw_modes();
    draw_options();
    TheseusBoardPainter(canvas_, layout_, game_, hover_).draw();
    draw_actions();
    if (!layout_.compact()) {
        draw_stats();
        draw_hints();
    }
}

void TheseusPainter::draw_button(TheseusButton button, std::string_view label, bool primary) {
    canvas_.button(layout_.button_rect(button), label, {.hot = hover_.button == button, .primary = primary});
}

void TheseusPainter::draw_line(int top, std::string_view text, Color color) {
    canvas_.text(layout_.column().left(), top, UI::fit_hints(text, layout_.column().width(), Gfx::SMALL), color,
                 Gfx::SMALL);
}

void TheseusPainter::draw_status() {
    const Point place{layout_.column().left(), layout_.compact() ? 4 : 12};
    // The status shares its line with the About button, so it has to end 6 pixels before that
    // button's left edge.
    const int room = layout_.button_rect(TheseusButton::ABOUT).left() - 6 - place.x;
    UI::text_fit(canvas_, place, game_.status_text(), room, TONE_COLORS[ordinal(game_.status_tone())],
                 layout_.compact() ? Gfx::SMALL : Gfx::BOLD);
}

void TheseusPainter::draw_stats() {
    const TheseusRunSummary& counts = game_.counts();
    const std::string stats =
        fmt::format("Steps {}  •  Moves {}  •  Bumps {}  •  Mode {}  •  Facing {}", counts.steps, counts.moves,
                    counts.bumps, mode_name(game_.machine().mode()), direction_name(game_.machine().heading()));
    draw_line(33, stats, Theme::DIM);
}

void TheseusPainter::draw_modes() {
    const TheseusButton chosen = EDIT_MODES[ordinal(game_.edit_mode())].button;
    for (const EditModeLook& mode : EDIT_MODES)
        draw_button(mode.button, mode.label, mode.button == chosen);
    // Drawn after all the mode buttons, so that no neighbour paints over the ring.
    UI::focus_ring(canvas_, layout_.button_rect(chosen));
}

void TheseusPainter::draw_options() {
    // Returns a string of its own, because the joined text is a temporary; it lives until the
    // draw_button() call that views it has ended.
    const auto label = [this](std::string_view prefix, std::string_view name, std::string_view short_name) {
        return layout_.compact() ? std::string(short_name) : std::string(prefix).append(name);
    };
    const TheseusOptions& options = game_.options();
    const auto& difficulty = options.difficulty();
    const auto& behavior = options.behavior();
    draw_button(TheseusButton::RANDOMIZE, layout_.compact() ? "Rand" : "Randomize", true);
    draw_button(TheseusButton::LAYOUT, label("Maze: ", options.layout_name(), options.layout_short_name()));
    draw_button(TheseusButton::DIFFICULTY, label("Diff: ", difficulty.label, difficulty.short_label));
    // The short label serves both sizes here, giving "Search: CCW" or just "CCW". The button is
    // highlighted for the strategies that are not historical.
    draw_button(TheseusButton::BEHAVIOR, label("Search: ", behavior.short_label, behavior.short_label),
                !behavior.historical());
}

void TheseusPainter::draw_actions() {
    draw_button(TheseusButton::STEP, "Step", true);
    // One button both starts and pauses, so its label and highlight follow running().
    draw_button(TheseusButton::RUN, game_.running() ? "Pause" : "Run", game_.running());
    draw_button(TheseusButton::TRACE, "Trace");
    draw_button(TheseusButton::RESET, "Reset");
}

void TheseusPainter::draw_hints() {
    // The hints hang from the bottom of the Step button and so move with the layout: the edit
    // mode's hint first, the keys 14 pixels below it.
    const int top = layout_.button_rect(TheseusButton::STEP).bottom();
    draw_line(top + 5, EDIT_MODES[ordinal(game_.edit_mode())].hint, Theme::DIM);
    draw_line(top + 19, KEY_HINT, Theme::FAINT);
}
