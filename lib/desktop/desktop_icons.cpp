/*
 * Lays the shortcuts out in pages of tiles, filled column by column, and handles the pointer and
 * keys on them. The pager holds which indices the page shows, and drawing, hit testing and the
 * layout check all take their places from tile(), so they agree. Changes are not drawn at once but
 * added to the damage, for draw() to paint later.
 */
#include "lib/desktop/desktop_icons.h"

#include <fmt/core.h>

#include "lib/input/key_event.h"
#include "lib/ui/ui.h"

namespace {

constexpr Point GRID_CORNER{18, 12};
constexpr Size TILE{96, 88}, PITCH{104, 92}, PAGER{104, 22};
constexpr int ICON = 56, LABEL_TOP = 66, LABEL_H = 18;
constexpr int PAGER_BUTTON_W = 30, PAGER_GAP = 4, PAGER_RADIUS = 9;

int rows_in(Rect work_area) {
    return std::max((work_area.height() - 18) / PITCH.height, 0);
}

int columns_in(Rect work_area) {
    // The last column needs room for a tile, not for a whole pitch: a width of 1280 leaves 1166,
    // which holds 11 pitches, so 12 columns fit. There is at least one, however narrow the area.
    return std::max(work_area.width() - GRID_CORNER.x - TILE.width, 0) / PITCH.width + 1;
}

Rect pager_in(Rect work_area) {
    return work_area.bottom_strip(PAGER.height).moved(0, -PAGER_GAP).centered(PAGER);
}

} // namespace

// The pager's page size is computed from rows_, so rows_ must be declared before pager_.
DesktopIcons::DesktopIcons(Damage& damage, const DesktopHooks& hooks, Rect work_area)
    : damage_(damage),
      hooks_(hooks),
      rows_(rows_in(work_area)),
      pager_(pager_in(work_area), PAGER_BUTTON_W, rows_ * columns_in(work_area)) {}

void DesktopIcons::set_shortcuts(std::vector<Shortcut> shortcuts) {
    shortcuts_ = std::move(shortcuts);
    pager_.set_item_count(count_of(shortcuts_));
    // The old index may mean another icon now, or none.
    hot_.reset();
    damage_.add_all();
}

int DesktopIcons::right() const {
    // The page's last tile stands in its rightmost column, because columns fill one after another.
    return pager_.shows(pager_.first()) ? tile(pager_.end() - 1).right() + 8 : 16;
}

Rect DesktopIcons::tile(int index) const {
    const int slot = index - pager_.first();
    // With 7 rows, slot 9 falls in column 1 and row 2, which puts its corner at x 122 and y 196.
    return Rect::at(GRID_CORNER.moved(slot / rows_ * PITCH.width, slot % rows_ * PITCH.height), TILE);
}

std::optional<int> DesktopIcons::icon_at(Point point) const {
    // Tiles are smaller than their pitch, so a point in the gap between two finds no icon.
    for (int index = pager_.first(); index < pager_.end(); ++index)
        if (tile(index).contains(point))
            return index;
    return std::nullopt;
}

void DesktopIcons::hover(std::optional<Point> pointer) {
    const std::optional<int> under = pointer ? icon_at(*pointer) : std::nullopt;
    if (under == hot_)
        return;
    // Both the tile that loses the highlight and the one that gains it need painting; either may
    // be missing.
    for (const std::optional<int> changed : {hot_, under})
        if (changed)
            damage_.add(tile(*changed));
    hot_ = under;
}

void DesktopIcons::press(Point pointer, int clicks) {
    // The pager is asked first and takes a press of any click count, while an icon needs exactly
    // the second click, so a third one does not launch the app again.
    if (const auto step = pager_.step_at(pointer))
        turn_page(*step);
    else if (const auto index = icon_at(pointer); index && clicks == 2)
        hooks_.launch(shortcuts_[*index].name);
}

void DesktopIcons::key(const KeyEvent& event) {
    if (event.key == Key::LEFT || event.key == Key::PAGE_UP)
        turn_page(-1);
    else if (event.key == Key::RIGHT || event.key == Key::PAGE_DOWN)
        turn_page(1);
}

void DesktopIcons::turn_page(int step) {
    if (!pager_.turn(step))
        return;
    // Another icon is under the pointer now, and the old index is no longer on the page. The next
    // hover() finds the new one.
    hot_.reset();
    damage_.add_all();
}

void DesktopIcons::draw(Canvas& back) const {
    for (int index = pager_.first(); index < pager_.end(); ++index)
        draw_icon(back, index);
    if (pager_.visible()) {
        back.rrect(pager_.area(), PAGER_RADIUS, 0xCC18192A);
        back.rrect_line(pager_.area(), PAGER_RADIUS, 0x40FFFFFF);
        pager_.draw_labels(back);
    }
}

std::string DesktopIcons::label(int index) const {
    return UI::ellipsis(shortcuts_[index].name, TILE.width, Gfx::SMALL);
}

// Centred under the icon, as wide as its text.
Rect DesktopIcons::label_rect(int index) const {
    const Rect box = tile(index).top_strip(LABEL_H).moved(0, LABEL_TOP);
    return box.centered({Gfx::text_width(label(index), Gfx::SMALL), Gfx::line_height(Gfx::SMALL)});
}

std::vector<LayoutBox> DesktopIcons::layout_boxes() const {
    std::vector<LayoutBox> boxes;
    for (int index = pager_.first(); index < pager_.end(); ++index) {
        // Names carry the index in the whole list, not the slot on the page, so an icon keeps its
        // name on every page. The label names its icon as owner by the same string.
        const std::string name = fmt::format("icon {}", index);
        boxes.push_back({LayoutBox::Kind::CONTROL, name, tile(index)});
        boxes.push_back({.kind = LayoutBox::Kind::TEXT,
                         .name = fmt::format("label {}", index),
                         .rect = label_rect(index),
                         .text = label(index),
                         .font = Gfx::SMALL,
                         .owner = name});
    }
    if (pager_.visible())
        boxes.push_back({LayoutBox::Kind::CONTROL, "pager", pager_.area()});
    return boxes;
}

void DesktopIcons::draw_icon(Canvas& back, int index) const {
    const Rect area = tile(index);
    // Drawing runs once for each repainted piece, so tiles outside the current clip are skipped
    // early.
    if (!back.clip_rect().intersects(area))
        return;
    const Shortcut& shortcut = shortcuts_[index];
    if (index == hot_)
        back.rrect(area, 10, 0x30FFFFFF);
    // The icon is centred across the tile, 20 pixels in from each side, and its square ends at 62,
    // above the label at 66.
    shortcut.icon.draw(back, area.origin().moved((TILE.width - ICON) / 2, 6), ICON);
    // A long label is cut to its tile, so that it never runs into the next one.
    back.text_center(area.top_strip(LABEL_H).moved(0, LABEL_TOP), label(index), Gfx::WHITE, Gfx::SMALL);
}
