/*
 * Lays out, draws and operates the menu of shortcuts with its Restart entry and pager. Items are
 * numbered through the whole list, and the pager decides which of them are on the panel;
 * restart_item() is the number of the Restart entry. hot_ is the lit item, moved by keys or the
 * pointer, and choose acts on an item after closing the menu. Drawing, hit tests and layout_boxes
 * share the same rectangle methods, so a change to one of these moves all three together. Whatever
 * changes the look adds its damage itself.
 */
#include "lib/desktop/start_menu.h"

#include <algorithm>

#include <fmt/core.h>

#include "lib/base/text.h"
#include "lib/input/key_event.h"
#include "lib/ui/ui.h"

namespace {

constexpr int MARGIN = 8, HEAD_H = 62, FOOT_H = 48, ROWS_TO_FOOT = 14;
constexpr int ROW_PITCH = 44, ITEM_H = 40, ITEM_INSET = 10, ITEM_RADIUS = 8, ICON = 28;
constexpr int PAGER_W = 98, PAGER_BUTTON_W = 28, PAGER_GAP = 6;
// A screen no wider than this gets one column of as many rows as fit.
constexpr int COMPACT_MAX_W = 480;
constexpr Color HIGHLIGHT = 0x30FFFFFF;

constexpr std::string_view HEADING = "Velmar", TAGLINE = "programmed live in Ruby", RESTART = "Restart";
constexpr Point HEADING_AT{20, 18}, TAGLINE_AT{130, 26}, RESTART_AT{14, 9};

} // namespace

StartMenu::Layout::Layout(Rect work_area) : columns(3), column_w(230), rows(9) {
    // The parts of the height that do not depend on the rows: 62 + 14 + 48 = 124.
    constexpr int FRAME_H = HEAD_H + ROWS_TO_FOOT + FOOT_H;
    if (work_area.width() <= COMPACT_MAX_W) {
        columns = 1;
        column_w = 340;
        // In a work area 600 high, (600 - 16 - 124) / 44 gives 10 rows and a panel 564 high. At
        // least one row is kept, even where the panel is then taller than the room.
        rows = std::max((work_area.height() - 2 * MARGIN - FRAME_H) / ROW_PITCH, 1);
    }
    const int height = FRAME_H + rows * ROW_PITCH;
    panel = Rect::at(MARGIN, work_area.bottom() - MARGIN - height, columns * column_w, height);
}

Rect StartMenu::Layout::footer() const {
    return panel.bottom_strip(FOOT_H).inset(ITEM_INSET, 4, ITEM_INSET, 8);
}

// A page holds rows times columns, 27 items in the wide layout. The pager gets the right end of
// the footer, and item_rect takes that width off the Restart entry while there is more than one
// page.
StartMenu::StartMenu(Damage& damage, const DesktopHooks& hooks, Rect work_area)
    : damage_(damage),
      hooks_(hooks),
      layout_(work_area),
      pager_(layout_.footer().right_strip(PAGER_W), PAGER_BUTTON_W, layout_.rows * layout_.columns) {}

// The list may change while the menu is open, as installed apps finish building: the item lit stays lit, where it is
// still listed, so that the keys typed meanwhile choose what they chose.
void StartMenu::set_shortcuts(std::vector<Shortcut> shortcuts) {
    const bool restart_lit = hot_ == restart_item();
    // The name is copied because the list it belongs to is about to be replaced, and the same
    // index may then mean another shortcut.
    const std::optional<std::string> lit =
        hot_ && !restart_lit ? std::optional(shortcuts_[*hot_].name) : std::optional<std::string>();
    shortcuts_ = std::move(shortcuts);
    pager_.set_item_count(count_of(shortcuts_));
    hot_.reset();
    if (const auto still = lit ? std::ranges::find(shortcuts_, *lit, &Shortcut::name) : shortcuts_.end();
        still != shortcuts_.end())
        hot_ = static_cast<int>(still - shortcuts_.begin());
    else if (restart_lit)
        hot_ = restart_item();
    // Shortcuts added or removed before the lit one may have moved it to another page.
    if (hot_ && hot_ != restart_item())
        pager_.show_item(*hot_);
    damage_panel();
}

// Opening and closing alike go back to the first page with nothing lit. The panel is damaged both
// ways, since its place must be repainted with or without it.
void StartMenu::toggle() {
    open_ = !open_;
    pager_.show_item(0);
    hot_.reset();
    damage_panel();
}

Rect StartMenu::item_rect(int item) const {
    if (item == restart_item())
        return layout_.footer().inset(0, 0, pager_.visible() ? PAGER_W + PAGER_GAP : 0, 0);
    // Items run down a column before the next begins. With 9 rows, slot 11 is column 1, row 2, at
    // (230, 62 + 88) from the panel's corner. The item must be on the page shown, or the slot
    // falls outside the panel's grid.
    const int slot = item - pager_.first();
    const Point offset{slot / layout_.rows * layout_.column_w, HEAD_H + slot % layout_.rows * ROW_PITCH};
    return Rect::at(layout_.panel.origin() + offset, {layout_.column_w, ITEM_H}).inset(ITEM_INSET, 0);
}

std::optional<int> StartMenu::item_at(Point point) const {
    // Items are 40 high at a pitch of 44, so a point in the gap between two rows hits neither.
    for (int item = pager_.first(); item < pager_.end(); ++item)
        if (item_rect(item).contains(point))
            return item;
    if (item_rect(restart_item()).contains(point))
        return restart_item();
    return std::nullopt;
}

void StartMenu::key(const KeyEvent& event) {
    switch (event.key) {
    case Key::ESC:
    case Key::SUPER: return toggle();
    // With nothing lit, this just closes the menu.
    case Key::ENTER: return choose(hot_);
    case Key::DOWN: return step_row(1);
    case Key::UP: return step_row(-1);
    case Key::RIGHT: return step_column(1);
    case Key::LEFT: return step_column(-1);
    case Key::HOME: return highlight(0);
    case Key::END: return highlight(restart_item());
    case Key::PAGE_DOWN: return turn_page(1);
    case Key::PAGE_UP: return turn_page(-1);
    default: return jump_to_letter(event);
    }
}

void StartMenu::press(Point pointer) {
    if (const auto step = pager_.step_at(pointer))
        turn_page(*step);
    else if (const auto item = item_at(pointer))
        choose(item);
}

void StartMenu::turn_page(int step) {
    // With a single page nothing changes, so the lit item stays lit.
    if (!pager_.turn(step))
        return;
    hot_.reset();
    damage_panel();
}

void StartMenu::highlight(std::optional<int> item) {
    if (item == hot_)
        return;
    // An item on another page changes everything shown, so the whole panel is damaged. On the same
    // page, repainting the old and the new item is enough.
    if (item && *item != restart_item() && !pager_.shows(*item)) {
        pager_.show_item(*item);
        damage_panel();
    } else {
        for (const std::optional<int> changed : {hot_, item})
            if (changed)
                damage_.add(item_rect(*changed));
    }
    hot_ = item;
}

void StartMenu::step_row(int step) {
    // The cycle has one place more than restart_item(), so Restart is part of it. With nothing
    // lit, down gives -1 + 1 = 0, the first item, and up gives -1, which wraps to Restart.
    highlight(floor_mod(hot_.value_or(step > 0 ? -1 : 0) + step, restart_item() + 1));
}

void StartMenu::step_column(int step) {
    if (!hot_ || hot_ == restart_item())
        return;
    // The neighbour is a whole column of rows away: right from item 3 with 9 rows is item 12. A
    // step that would leave the page or pass the last item is ignored.
    if (const int beside = *hot_ + step * layout_.rows; pager_.shows(beside))
        highlight(beside);
}

void StartMenu::jump_to_letter(const KeyEvent& event) {
    const std::string letter = Text::downcase(event.text());
    const int count = count_of(shortcuts_);
    // The search starts after the lit item and tries that one last: of 5 shortcuts with 3 lit, it
    // goes 4, 0, 1, 2, 3. Repeating a letter thus walks through its matches. A key without text is
    // ignored, as every name starts with an empty string.
    for (int step = 1; step <= count && !letter.empty(); ++step) {
        const int item = (hot_.value_or(-1) + step) % count;
        if (Text::downcase(shortcuts_[item].name).starts_with(letter))
            return highlight(item);
    }
}

void StartMenu::choose(std::optional<int> item) {
    // toggle clears hot_, but item is a copy, so the choice passed by key survives it.
    toggle();
    if (item == restart_item())
        hooks_.restart();
    else if (item)
        hooks_.launch(shortcuts_[*item].name);
}

Rect StartMenu::label_rect(Rect item) {
    // The icon takes 28 pixels from 10 on, so a left inset of 50 leaves 12 between it and the
    // name.
    return item.inset(50, 11, 4, 0).top_strip(Gfx::line_height());
}

// The heading ends where the tagline begins.
Rect StartMenu::heading_rect() const {
    const Point corner = layout_.panel.origin() + HEADING_AT;
    return Rect::at(corner, {TAGLINE_AT.x - HEADING_AT.x, Gfx::line_height(Gfx::TITLE)});
}

Rect StartMenu::tagline_rect() const {
    return Rect::between(layout_.panel.left() + TAGLINE_AT.x, layout_.panel.top() + TAGLINE_AT.y,
                         layout_.panel.right() - HEADING_AT.x,
                         layout_.panel.top() + TAGLINE_AT.y + Gfx::line_height(Gfx::SMALL));
}

std::vector<App::LayoutBox> StartMenu::layout_boxes() const {
    using enum App::LayoutBox::Kind;
    if (!open_)
        return {};
    std::vector<App::LayoutBox> boxes{{TEXT, "heading", heading_rect(), std::string(HEADING), Gfx::TITLE},
                                      {TEXT, "tagline", tagline_rect(), std::string(TAGLINE), Gfx::SMALL}};
    for (int item = pager_.first(); item < pager_.end(); ++item) {
        const std::string name = fmt::format("item {}", item);
        const Rect label = label_rect(item_rect(item));
        boxes.push_back({CONTROL, name, item_rect(item)});
        boxes.push_back({.kind = TEXT,
                         .name = fmt::format("name {}", item),
                         .rect = label,
                         .text = UI::ellipsis(shortcuts_[item].name, label.width()),
                         .owner = name});
    }
    const Rect restart = item_rect(restart_item());
    boxes.push_back({CONTROL, "restart", restart});
    boxes.push_back({.kind = TEXT,
                     .name = "restart label",
                     .rect = restart.inset(RESTART_AT.x, RESTART_AT.y, 0, 0).top_strip(Gfx::line_height()),
                     .text = std::string(RESTART),
                     .owner = "restart"});
    if (pager_.visible())
        boxes.push_back({CONTROL, "pager", pager_.area()});
    return boxes;
}

void StartMenu::damage_panel() {
    damage_.add(Frost::with_shadow(layout_.panel));
}

void StartMenu::draw(Canvas& back, Frost& frost) const {
    const Rect panel = layout_.panel;
    // The shadow reaches beyond the panel, so a clip that touches only the shadow must still be
    // painted.
    if (!open_ || !back.clip_rect().intersects(Frost::with_shadow(panel)))
        return;
    frost.draw_panel(back, panel, Frost::LARGE_PANEL);
    const auto clip = back.clipped(panel);
    back.text(heading_rect().origin(), HEADING, Theme::TEXT, Gfx::TITLE);
    back.text(tagline_rect().origin(), TAGLINE, Theme::DIM, Gfx::SMALL);
    for (int item = pager_.first(); item < pager_.end(); ++item)
        draw_app(back, item);
    draw_footer(back);
}

void StartMenu::draw_app(Canvas& back, int item) const {
    const Rect area = item_rect(item);
    // The icon's shadow may reach outside the item, so an item just beyond the clip is drawn too.
    if (!back.clip_rect().intersects(area.inset(-AppIcon::SHADOW_REACH)))
        return;
    if (item == hot_)
        back.rrect(area, ITEM_RADIUS, HIGHLIGHT);
    shortcuts_[item].icon.draw(back, area.origin().moved(10, 6), ICON);
    const Rect label = label_rect(area);
    UI::text_fit(back, label.origin(), shortcuts_[item].name, label.width(), Theme::TEXT);
}

void StartMenu::draw_footer(Canvas& back) const {
    const Rect restart = item_rect(restart_item());
    // Restart starts 4 below the top of the footer, so this line lies 4 above the footer, in the
    // gap that ROWS_TO_FOOT leaves under the rows.
    back.fill(layout_.panel.left() + 16, restart.top() - 8, layout_.panel.width() - 32, 1, HIGHLIGHT);
    if (hot_ == restart_item())
        back.rrect(restart, ITEM_RADIUS, HIGHLIGHT);
    back.text(restart.origin() + RESTART_AT, RESTART, Theme::DIM);
    if (pager_.visible()) {
        back.rrect(pager_.area(), ITEM_RADIUS, 0x20FFFFFF);
        pager_.draw_labels(back);
    }
}
