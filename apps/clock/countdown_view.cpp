/*
 * Shows the timer as figures in a shrinking ring, or without the ring where the window is too
 * small for it. draw() paints only the ring; pieces() describes the figures, the caption and the
 * buttons, and both must use the same centre for the figures to sit inside it.
 */
#include "apps/clock/countdown_view.h"

#include "lib/gfx/theme.h"
#include "lib/platform/port.h"

namespace {

constexpr int RING_TOP = 104, RING_RADIUS = 118, RING_WIDTH = 10, RING_BOTTOM = RING_TOP + 2 * RING_RADIUS;
// The ring ends at 104 + 236 = 340 and the controls run from 362 to 402, which leaves 16 under
// them at this height.
constexpr Size ROOM_FOR_RING{276, 418};
constexpr int PRESET_MINUTES[] = {1, 3, 5, 10, 25};
constexpr int PRESET_W = 64, ROOM_FOR_PRESETS = 400;

bool ring_shown(Size client) {
    return client.width >= ROOM_FOR_RING.width && client.height >= ROOM_FOR_RING.height;
}

} // namespace

void CountdownView::draw(Canvas& canvas) {
    const Ticks now = Port::ticks();
    const Point center{canvas.w() / 2, RING_TOP + (ring_shown(canvas.size()) ? RING_RADIUS : 40)};
    if (ring_shown(canvas.size())) {
        // The ring is made on the first draw that has room for it, then kept.
        if (!ring_)
            ring_.emplace(RING_RADIUS, RING_WIDTH);
        // The share falls from 1 to 0 as time runs out. The length is at least a minute, so the
        // division is sound.
        const double share = static_cast<double>(countdown_.ticks_left(now)) / static_cast<double>(countdown_.length());
        ring_->draw(canvas, center, share, Theme::accent());
    }
}

// Without the ring, a low window gives up the presets first, then the length under the figures, then the big font.
std::vector<ClockView::Piece> CountdownView::pieces(Size client) {
    using enum Piece::Kind;
    const int center_y = RING_TOP + (ring_shown(client) ? RING_RADIUS : 40);
    const int64_t seconds = countdown_.seconds_left(Port::ticks());
    std::vector<Piece> pieces;
    if (client.width >= ROOM_FOR_PRESETS)
        pieces.push_back({ROW, CONTENT_TOP - 8, 0, "", presets()});
    // Seconds are padded to two digits: 65 seconds left reads 1:05.
    pieces.push_back({FIGURES, center_y - 44, 2, fmt::format("{}:{:02}", seconds / 60, seconds % 60)});
    pieces.push_back({CAPTION, center_y + 26, 1, fmt::format("of {}:00", countdown_.minutes())});
    pieces.push_back({ROW, ring_shown(client) ? RING_BOTTOM + 22 : RING_TOP + 100, 3, "", controls()});
    return pieces;
}

std::optional<int64_t> CountdownView::look() {
    // The user may have ended the task that would do this.
    countdown_.finish_if_due();
    return countdown_.running() ? std::optional(countdown_.seconds_left(Port::ticks())) : std::nullopt;
}

ClockView::Button CountdownView::length_button(std::string label, int minutes) {
    // The length is fixed when the button is made, so pieces() must build the buttons anew after
    // each change.
    return {std::move(label), [this, minutes] { countdown_.set_minutes(minutes); },
            countdown_.running() ? DISABLED : PLAIN};
}

ClockView::ButtonRow CountdownView::presets() {
    ButtonRow row{0, PRESET_W, {}};
    // The arrows, and the buttons beside Start, set any length too.
    for (const int minutes : PRESET_MINUTES) {
        row.buttons.push_back(length_button(fmt::format("{} m", minutes), minutes));
        row.buttons.back().need = Button::Need::SHORTCUT;
    }
    return row;
}

ClockView::ButtonRow CountdownView::controls() {
    const char* start = countdown_.paused() ? "Resume" : "Start";
    const Button start_or_pause{countdown_.running() ? "Pause" : start, [this] { toggle(); }, PRIMARY, "enter"};
    // At one minute this asks for 0, which set_minutes() raises back to 1.
    Button shorter = length_button("– 1 min", countdown_.minutes() - 1);
    Button longer = length_button("+ 1 min", countdown_.minutes() + 1);
    shorter.key = "down";
    longer.key = "up";
    const Button reset{"Reset", [this] { countdown_.reset(); }, PLAIN, "r"};
    return {0, NARROW_BUTTON_W, {shorter, start_or_pause, longer, reset}};
}
