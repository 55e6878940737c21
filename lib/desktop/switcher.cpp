/*
 * Takes a snapshot of the topmost windows when Alt+Tab begins and draws it as a centred row of
 * tiles. The switcher is active just while that list is not empty, so stop() ends it by clearing
 * the list. key() with Tab and finish() index into the list and need an active switcher, while
 * refresh() shrinks it as windows close.
 */
#include "lib/desktop/switcher.h"

#include <fmt/core.h>

namespace {

constexpr int MOST = 11, PANEL_H = 116, ICON = 48;
constexpr int TITLE_TOP = 66, TITLE_H = 18, TITLE_INSET = 6;
constexpr Size TILE{104, 96};
constexpr Point PADDING{12, 10};

} // namespace

void Switcher::start(const KeyEvent& alt_tab) {
    const WindowList& windows = stack_.windows();
    const int count = std::min(count_of(windows), MOST);
    if (count == 0)
        return;
    // The stack lists its top window last, so reading it backwards puts that window at index 0.
    offered_.assign(windows.rbegin(), windows.rbegin() + count);
    // With a single window both cases give 0.
    chosen_ = alt_tab.shift ? count - 1 : std::min(1, count - 1);
    damage_panel();
}

void Switcher::key(const KeyEvent& event) {
    if (event.key == Key::ESC) {
        stop();
    } else if (event.key == Key::TAB) {
        // Wraps at both ends: with four tiles, Shift+Tab from 0 gives -1, which becomes 3.
        chosen_ = floor_mod(chosen_ + (event.shift ? -1 : 1), count_of(offered_));
        damage_panel();
    }
}

void Switcher::finish() {
    stack_.focus(offered_[chosen_]);
    stop();
}

void Switcher::stop() {
    // This must come before the clearing, as the panel's width is computed from the number of
    // windows offered.
    damage_panel();
    offered_.clear();
}

void Switcher::refresh() {
    if (std::exchange(seen_revision_, stack_.revision()) == stack_.revision() || !active())
        return;
    // Damages the panel at its old width, which also covers the narrower one that is left once
    // tiles go.
    damage_panel();
    const auto closed = [](const auto& window) { return !window->is_open(); };
    // Closed windows before the chosen one shift it left: with 3 chosen and window 1 closed, the
    // choice becomes 2, the same window. This must be counted before the erasure.
    chosen_ -= static_cast<int>(std::count_if(offered_.begin(), offered_.begin() + chosen_, closed));
    std::erase_if(offered_, closed);
    // Where the chosen window was itself the last and has closed, the choice falls back to the new
    // last one. With none left it is -1, until start() sets it again.
    chosen_ = std::min(chosen_, count_of(offered_) - 1);
}

Rect Switcher::panel() const {
    return work_area_.centered({count_of(offered_) * TILE.width + 2 * PADDING.x, PANEL_H});
}

void Switcher::damage_panel() {
    damage_.add(Frost::with_shadow(panel()));
}

void Switcher::draw(Canvas& back, Frost& frost) const {
    if (!active() || !back.clip_rect().intersects(Frost::with_shadow(panel())))
        return;
    frost.draw_panel(back, panel(), Frost::LARGE_PANEL);
    for (int index = 0; index < count_of(offered_); ++index)
        draw_tile(back, index);
}

Rect Switcher::tile(int index) const {
    return Rect::at(panel().origin() + PADDING, TILE).moved(index * TILE.width, 0);
}

Rect Switcher::title_rect(Rect tile) {
    return tile.top_strip(TITLE_H).moved(0, TITLE_TOP).inset(TITLE_INSET, 0);
}

void Switcher::draw_tile(Canvas& back, int index) const {
    const Window& window = *offered_[index];
    const Rect tile = this->tile(index);
    if (index == chosen_)
        back.rrect(tile.inset(2, 0), 10, 0x38FFFFFF);
    window.shown_icon().draw(back, tile.origin().moved((TILE.width - ICON) / 2, 10), ICON);
    // A long title is cut off at both ends.
    const auto clip = back.clipped(tile.inset(TITLE_INSET, 0));
    back.text_center(tile.top_strip(TITLE_H).moved(0, TITLE_TOP), window.shown_title(),
                     index == chosen_ ? Theme::TEXT : Theme::DIM, Gfx::SMALL);
}

std::vector<App::LayoutBox> Switcher::layout_boxes() const {
    using enum App::LayoutBox::Kind;
    std::vector<App::LayoutBox> boxes;
    for (int index = 0; index < count_of(offered_); ++index) {
        const std::string name = fmt::format("tile {}", index);
        boxes.push_back({CONTROL, name, tile(index)});
        boxes.push_back({TEXT, fmt::format("title {}", index), title_rect(tile(index)), offered_[index]->shown_title(),
                         Gfx::SMALL, App::LayoutBox::Cut::CLIPPED, name});
    }
    return boxes;
}
