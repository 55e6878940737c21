/*
 * Computes a start screen's boxes from the window's size. fits_full() picks the full or the
 * compact metrics, block_height() adds them up to centre the block, and the constructor places the
 * parts from the top down, each from the bottom of the one before. A height of 0 hides a line
 * without breaking that chain.
 */
#include "apps/games/shell/start_screen_layout.h"

#include <algorithm>

#include "lib/desktop/window.h"

namespace {

struct Metrics {
    int margin, title_h, subtitle_h, gem_size, gem_gap, button_h, button_gap, hint_h, hint_gap;
};

constexpr int MIN_BUTTON_W = 20, MAX_BUTTON_W = 360, MIN_HEIGHT_FOR_HINT = 110;

Metrics compact_metrics(int height) {
    return {.margin = 6,
            .title_h = 16,
            .subtitle_h = 0,
            .gem_size = 24,
            .gem_gap = 4,
            .button_h = height < 140 ? 20 : 24,
            .button_gap = 6,
            .hint_h = height < MIN_HEIGHT_FOR_HINT ? 0 : 12,
            .hint_gap = 2};
}

Metrics full_metrics(int height, bool has_subtitle) {
    return {.margin = 16,
            .title_h = 30,
            .subtitle_h = has_subtitle ? 20 : 0,
            .gem_size = height < 400 ? 64 : 128,
            .gem_gap = 8,
            .button_h = 42,
            .button_gap = 12,
            .hint_h = 20,
            .hint_gap = 8};
}

// Two modes with a subtitle in a window less than 400 high take 64 + 8 + 30 + 20 + 96 + 24 + 20 =
// 262, so with its margins the full layout needs 294. The second button gap stands for the space
// above the hint, where the constructor uses hint_gap, 4 less in either layout.
int block_height(const Metrics& sizes, int mode_count) {
    const int buttons_h = mode_count * sizes.button_h + std::max(mode_count - 1, 0) * sizes.button_gap;
    return sizes.gem_size + sizes.gem_gap + sizes.title_h + sizes.subtitle_h + buttons_h + 2 * sizes.button_gap +
           sizes.hint_h;
}

// The full block needs its margin above and below it, else the hint would run past the bottom edge.
bool fits_full(Size client, int mode_count, bool has_subtitle) {
    const Metrics full = full_metrics(client.height, has_subtitle);
    return client.width >= 340 && client.height >= 240 &&
           block_height(full, mode_count) + 2 * full.margin <= client.height;
}

} // namespace

StartScreenLayout::StartScreenLayout(Size client, int mode_count, bool has_subtitle)
    : compact(!fits_full(client, mode_count, has_subtitle)) {
    const Metrics sizes = compact ? compact_metrics(client.height) : full_metrics(client.height, has_subtitle);
    const int room = client.width - 2 * sizes.margin;
    const auto line = [&](int top, int height) { return Rect::at(sizes.margin, top, room, height); };

    // A room below 20 still gives a button 20 wide, which then reaches into the margins.
    buttons = {.cell = {std::clamp(room, MIN_BUTTON_W, MAX_BUTTON_W), sizes.button_h},
               .gap = sizes.button_gap,
               .rows = mode_count};
    // A block that is too tall runs off the bottom, not the top: a height of 100 with two modes
    // gives (100 - 102) / 2 = -1, raised to the margin of 6.
    const int block_top = std::max((client.height - block_height(sizes, mode_count)) / 2, sizes.margin);

    gem = line(block_top, sizes.gem_size).centered({sizes.gem_size, sizes.gem_size});
    title = line(gem.bottom() + sizes.gem_gap, sizes.title_h);
    subtitle = line(title.bottom(), sizes.subtitle_h);
    buttons = buttons.centered_across(line(subtitle.bottom() + sizes.button_gap, 0));
    hint = line(buttons.bounds().bottom() + sizes.hint_gap, sizes.hint_h);
    // A hint that reaches the window's bottom corner narrows on both sides, so that it stays centred clear of the
    // resize grip's mark.
    if (const Rect mark = Window::grip_mark_in(client); hint.intersects(mark))
        hint = hint.inset(hint.right() - mark.left(), 0);
}
