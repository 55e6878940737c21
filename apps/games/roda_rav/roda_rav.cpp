#include "apps/games/roda_rav/roda_rav.h"

#include <fmt/core.h>

#include "apps/games/roda_rav/roda_rav_painter.h"
#include "lib/base/text.h"
#include "lib/platform/port.h"

namespace {

using enum CaveRun::Phase;

constexpr int SEED_OFFSET = 4711;

struct LetterKey {
    std::string_view letter;
    Point direction;
};
constexpr LetterKey LETTER_KEYS[] = {
    {"w", CaveRun::UP}, {"d", CaveRun::RIGHT}, {"s", CaveRun::DOWN}, {"a", CaveRun::LEFT}};

} // namespace

void RodaRav::opened() {
    dice_ = Dice(Port::ticks() + SEED_OFFSET);
    best_score_.load();
    new_run();
}

// The list of keys is drawn last, over whatever a partial repaint painted under it.
void RodaRav::draw(Canvas& canvas) {
    const RodaRavLayout layout = this->layout();
    notes_.repaint(canvas, layout, RodaRavPainter(canvas, *this));
    if (!layout.keys.empty())
        keys_.draw(canvas, layout_boxes());
}

std::vector<App::LayoutBox> RodaRav::layout_boxes() const {
    const RodaRavLayout layout = this->layout();
    std::vector<LayoutBox> boxes = layout.boxes({.board = "cave", .lead = "score", .trail = "best"},
                                                {.lead = layout.score,
                                                 .trail = layout.best,
                                                 .lead_font = Gfx::TITLE,
                                                 .trail_font = Gfx::BOLD,
                                                 .labels = {RodaRavLayout::NEW_LABEL, pause_label()}},
                                                RodaRavLayout::MARGIN, status());
    if (!layout.keys.empty())
        keys_.tell(boxes, functions(), layout.keys, client_rect());
    return boxes;
}

std::vector<App::Function> RodaRav::functions() const {
    return {button_function(RodaRavLayout::NEW_BUTTON, "a new run", "n"),
            button_function(RodaRavLayout::PAUSE_BUTTON, "pause", "space")};
}

std::string RodaRav::status() const {
    switch (run_.phase()) {
    case READY: return "Arrow keys or W A S D start the run. A click in the cave turns towards it.";
    case RUNNING: return "Space pauses.";
    case PAUSED: return "Paused. Space or an arrow key goes on.";
    case CRASHED: return fmt::format("Crashed with {} gems. N or Enter starts a new run.", run_.gems());
    default: return "The whole cave is rubies. N or Enter starts a new run.";
    }
}

// A late frame makes one step like any other: the missed ones would run the player into the wall.
void RodaRav::tick() {
    if (!has_focus())
        pause();
    if (run_.phase() == RUNNING && Port::ticks() >= step_at_) {
        step();
        step_at_ = Port::ticks() + run_.step_ticks();
    }
}

void RodaRav::key(const KeyEvent& event) {
    // A list of keys that hides leaves the picture under it to paint again.
    if (!layout().keys.empty() && keys_.key(event, layout_boxes(), [this] { notes_.note_everything(); }))
        return;
    if (const auto direction = event.arrow())
        turn(*direction);
    else
        letter_key(Text::downcase(event.text()));
}

void RodaRav::letter_key(const std::string& letter) {
    if (const auto found = std::ranges::find(LETTER_KEYS, letter, &LetterKey::letter); found != std::end(LETTER_KEYS))
        turn(found->direction);
    else if (letter == " " || letter == "p")
        toggle_pause();
    else if (letter == "n" || letter == "r" || letter == "\n")
        new_run();
}

void RodaRav::mouse(const MouseEvent& event) {
    if (!layout().keys.empty() && keys_.mouse(event, layout_boxes(), [this] { notes_.note_everything(); }))
        return;
    const BoardHit hit = layout().hit(event.position());
    if (event.is_move() && !layout().keys.empty() && keys_.hover(event.position(), layout_boxes()))
        notes_.note_everything();
    if (event.is_press())
        press(hit, event.position());
    else if (event.is_move() && std::exchange(hot_button_, hit.button) != hit.button)
        notes_.note_header_and_footer();
}

void RodaRav::press(BoardHit hit, Point pointer) {
    if (hit.button == RodaRavLayout::NEW_BUTTON)
        new_run();
    else if (hit.button == RodaRavLayout::PAUSE_BUTTON)
        toggle_pause();
    else if (hit.square)
        steer_towards(pointer);
}

void RodaRav::steer_towards(Point pointer) {
    const auto [across, down] = pointer - layout().cells.rect(run_.head()).center();
    if (std::abs(across) > std::abs(down))
        turn(across > 0 ? CaveRun::RIGHT : CaveRun::LEFT);
    else
        turn(down > 0 ? CaveRun::DOWN : CaveRun::UP);
}

void RodaRav::new_run() {
    run_ = CaveRun(dice_);
    notes_.note_everything();
}

void RodaRav::turn(Point direction) {
    resume();
    run_.turn(direction);
}

void RodaRav::resume() {
    if (run_.resume()) {
        step_at_ = Port::ticks() + run_.step_ticks();
        notes_.note_header_and_footer();
    }
}

void RodaRav::pause() {
    if (run_.pause())
        notes_.note_header_and_footer();
}

void RodaRav::toggle_pause() {
    if (run_.phase() == RUNNING)
        pause();
    else
        resume();
}

void RodaRav::step() {
    const int gems = run_.gems();
    notes_.note_cell(run_.tail());
    notes_.note_cell(run_.head());
    run_.step();
    notes_.note_cell(run_.head());
    if (run_.gems() != gems) {
        notes_.note_cell(run_.gem());
        notes_.note_header_and_footer();
    }
    if (run_.is_over()) {
        best_score_.offer(run_.score());
        notes_.note_everything();
    }
}
