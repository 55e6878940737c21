/*
 * Runs the window of the game: keys and clicks move the cursor or act on the cell under it, and
 * ticks feed the clock. An action changes the dig first, then notes the changed cells, so that
 * draw can repaint just those. The layout is worked out afresh from the client size and the dig at
 * each use. A new dig replaces the old one whole and has everything repainted.
 */
#include "apps/games/gem_miner/gem_miner.h"

#include <fmt/core.h>

#include "apps/games/gem_miner/gem_miner_painter.h"
#include "lib/base/text.h"
#include "lib/desktop/window.h"
#include "lib/platform/port.h"

namespace {

using enum GemDig::Phase;

constexpr const char* BEST_FILE = "gem-miner.best";
constexpr int SEED_OFFSET = 77;

// In the order of SIZES, since a best time is offered and looked up by the size's index.
std::vector<std::string_view> size_names() {
    std::vector<std::string_view> names;
    for (const GemDig::FieldSize& size : GemDig::SIZES)
        names.push_back(size.name);
    return names;
}

} // namespace

GemMiner::GemMiner() : best_seconds_(BEST_FILE, BestRecords::Better::LOWER, size_names()) {}

void GemMiner::opened() {
    best_seconds_.load();
    last_tick_ = Port::ticks();
    dice_ = Dice(last_tick_ + SEED_OFFSET);
    new_dig(0);
}

void GemMiner::draw(Canvas& canvas) {
    // The list of keys is drawn last, over whatever a partial repaint painted under it.
    const GemMinerLayout layout = this->layout();
    notes_.repaint(canvas, layout, GemMinerPainter(canvas, *this));
    if (!layout.keys.empty())
        keys_.draw(canvas, layout_boxes());
}

std::vector<App::LayoutBox> GemMiner::layout_boxes() const {
    const GemMinerLayout layout = this->layout();
    // One label per button, in the order of their indices, so the new dig's comes last, at
    // NEW_BUTTON.
    std::vector<std::string_view> labels;
    for (const auto& size : GemDig::SIZES)
        labels.push_back(size.name);
    labels.push_back(GemMinerLayout::NEW_LABEL);
    std::vector<LayoutBox> boxes = layout.boxes({.board = "field", .lead = "rubies left", .trail = "time"},
                                                {.lead = layout.count,
                                                 .trail = layout.time,
                                                 .lead_font = Gfx::TITLE,
                                                 .trail_font = Gfx::TITLE,
                                                 .labels = labels},
                                                GemMinerLayout::MARGIN, status());
    if (!layout.keys.empty())
        keys_.tell(boxes, functions(), layout.keys, client_rect());
    return boxes;
}

std::vector<App::Function> GemMiner::functions() const {
    std::vector<Function> functions;
    // letter_key must answer the keys named here: 1 to 3 for the sizes, n for another dig of the
    // same size.
    for (int index = 0; index < GemDig::SIZE_COUNT; ++index)
        functions.push_back(button_function(index, fmt::format("a {} dig", Text::downcase(GemDig::SIZES[index].name)),
                                            std::to_string(index + 1)));
    functions.push_back(button_function(GemMinerLayout::NEW_BUTTON, "a new dig", "n"));
    return functions;
}

std::string GemMiner::status() const {
    if (dig_.phase() == WON)
        return fmt::format("All {} rubies are safe, in {} s. Best: {} s. N digs again.", dig_.field().gem_count(),
                           dig_.seconds(), best_seconds(dig_.size()));
    if (dig_.phase() == LOST)
        return "The pick struck a ruby. N digs again.";
    return paused_ && dig_.phase() == DIGGING ? "Paused" : "Click or Space digs. Right click or F stakes a ruby.";
}

void GemMiner::tick() {
    const Ticks now = Port::ticks();
    const bool was_paused = std::exchange(paused_, !has_focus());
    const int shown_seconds = dig_.seconds();
    // The time up to the first tick with the focus does not count, nor does the time that the window was minimized,
    // which gets no ticks: that lies before the window was shown again. A late frame is time played.
    const auto window = this->window();
    // If the last tick was at 1000 and the window was shown again at 5000, a tick at 5040 adds 40.
    if (!paused_ && !was_paused && window)
        dig_.spend(now - std::max(last_tick_, window->shown_at()));
    // Moves on during a pause too, or the first tick that counts would add the whole pause.
    last_tick_ = now;
    // Ticks within the same second leave the shown time as it is and need no repaint.
    if (paused_ != was_paused || dig_.seconds() != shown_seconds)
        notes_.note_header_and_footer();
}

void GemMiner::key(const KeyEvent& event) {
    // A list of keys that hides leaves the picture under it to paint again.
    if (!layout().keys.empty() && keys_.key(event, layout_boxes(), [this] { notes_.note_everything(); }))
        return;
    if (const auto step = event.arrow())
        move_cursor(layout().cells.stepped(cursor_, *step));
    else if (event.activates())
        dig();
    else
        letter_key(Text::downcase(event.text()));
}

// The text "2" starts the size at index 1. Saturating keeps a huge number from wrapping round into
// the range of sizes.
void GemMiner::letter_key(const std::string& letter) {
    if (letter == "f" || letter == "s")
        stake();
    else if (letter == "n" || letter == "r")
        new_dig(dig_.size());
    else if (const int number = saturate<int>(Text::to_i(letter)); number >= 1 && number <= GemDig::SIZE_COUNT)
        new_dig(number - 1);
}

void GemMiner::mouse(const MouseEvent& event) {
    // The list of keys gets the event first, and one that it takes does not reach the board.
    if (!layout().keys.empty() && keys_.mouse(event, layout_boxes(), [this] { notes_.note_everything(); }))
        return;
    const BoardHit hit = layout().hit(event.position());
    if (event.is_move())
        hover(hit, event.position());
    else if (event.is_press())
        press(hit, event.button);
}

void GemMiner::hover(BoardHit hit, Point pointer) {
    // A list of keys that hides leaves the picture under it to paint again.
    if (!layout().keys.empty() && keys_.hover(pointer, layout_boxes()))
        notes_.note_everything();
    if (hit.square != hot_.square) {
        notes_.note_cell(hot_.square);
        notes_.note_cell(hit.square);
    }
    if (hit.button != hot_.button)
        notes_.note_header_and_footer();
    // Stored last, because the comparisons above need the previous hit.
    hot_ = hit;
}

void GemMiner::press(BoardHit hit, MouseButton button) {
    // The first buttons are numbered like the sizes, so the index is the size to start; NEW_BUTTON
    // keeps the current one.
    if (hit.button)
        return new_dig(hit.button == GemMinerLayout::NEW_BUTTON ? dig_.size() : *hit.button);
    if (!hit.square)
        return;
    // dig and stake act on the cursor's cell, so the cursor moves first.
    move_cursor(*hit.square);
    if (button == MouseButton::LEFT)
        dig();
    else
        stake();
}

void GemMiner::move_cursor(int cell) {
    notes_.note_cell(std::exchange(cursor_, cell));
    notes_.note_cell(cell);
}

void GemMiner::new_dig(int size) {
    dig_ = GemDig(size);
    // The old cursor may lie outside a smaller field. With 81 cells the new one starts at 40, the
    // centre.
    cursor_ = dig_.field().cells() / 2;
    hot_.square.reset();
    notes_.note_everything();
}

void GemMiner::dig() {
    // Without this, a key pressed after a win would offer its time again.
    if (dig_.is_over())
        return;
    dig_.dig(cursor_, dice_);
    note_changes();
    // No time is 0 seconds, which stands for none.
    if (dig_.phase() == WON)
        best_seconds_.offer(std::max(dig_.seconds(), 1), dig_.size());
    // A struck cell is not among the noted changes, so the end repaints the whole window.
    if (dig_.is_over())
        notes_.note_everything();
}

void GemMiner::stake() {
    dig_.stake(cursor_);
    note_changes();
}

void GemMiner::note_changes() {
    // Taking the changes empties the field's list, so the next action notes only its own. The
    // header follows because it shows the rubies left.
    for (const int cell : dig_.take_changes())
        notes_.note_cell(cell);
    notes_.note_header_and_footer();
}
