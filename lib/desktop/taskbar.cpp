/*
 * Lays the bar out from both ends, with the window buttons in the room left between. The clock's
 * text sets clock_left_, from which the settings zone, the buttons' room and the number of pages
 * all follow. Drawing, presses and layout_boxes() take their places from the same helpers, so a
 * change to one of these moves all three together. refresh() compares the stack's revision, the
 * menu's state and the clock with what it saw last, and damages the bar or a part of it where they
 * differ. draw() then paints over the glass that make_glass() prepared.
 */
#include "lib/desktop/taskbar.h"

#include <fmt/core.h>

#include "lib/platform/clock.h"
#include "lib/ui/ui.h"

namespace {

constexpr int START_W = 56, BUTTONS_LEFT = 64, SETTINGS_W = 32, SHOW_DESKTOP_W = 12;
constexpr int CLOCK_GAP = 8, CLOCK_PAD = 10;
// A window's slot includes the gap after its button. A button too narrow for a title shows the icon alone; the least
// slot still shows it, smaller.
constexpr int WIDEST_SLOT = 168, LEAST_SLOT = 32, BUTTON_GAP = 8, TITLED_FROM = 72, PAGE_SLOT = 56;
constexpr int BUTTON_INSET = 6, BUTTON_RADIUS = 8, ICON = 24, ICON_TOP = 12, ICON_LEFT = 8, LEAST_ICON = 12;
constexpr int ACCENT_W = 20;
constexpr Color BUTTON_LIT = 0x40FFFFFF, BUTTON_PLAIN = 0x18FFFFFF;

} // namespace

// clock_left_ starts at the bar's right edge and gets its real value when refresh() first reads
// the clock.
Taskbar::Taskbar(Damage& damage, const DesktopHooks& hooks, WindowStack& stack, StartMenu& menu, Rect area)
    : damage_(damage),
      hooks_(hooks),
      stack_(stack),
      menu_(menu),
      area_(area),
      glass_(area.size()),
      clock_left_(area.right()) {}

Rect Taskbar::start_zone() const {
    return area_.left_strip(START_W);
}

Rect Taskbar::show_desktop_zone() const {
    return area_.right_strip(SHOW_DESKTOP_W);
}

Rect Taskbar::settings_zone() const {
    return area_.left_strip(SETTINGS_W).moved(clock_left_ - CLOCK_GAP - SETTINGS_W, 0);
}

// In a room of 700, 3 windows would get 233 each and are held to 168, and 20 windows get 35. But
// 30 windows need 960, so they are paged: the page button takes 56, the other 644 hold 20 slots of
// 32, and the count rounds up to 2 pages. The lower bounds of 1 keep the divisors here and in
// press() above zero, even with no windows or no room.
Taskbar::Pages Taskbar::pages() const {
    const int room = settings_zone().left() - BUTTONS_LEFT, count = std::max(count_of(stack_.in_opening_order()), 1);
    if (count * LEAST_SLOT <= room)
        return {std::clamp(room / count, 1, WIDEST_SLOT), count, 1};
    const int per_page = std::max((room - PAGE_SLOT) / LEAST_SLOT, 1);
    return {std::max((room - PAGE_SLOT) / per_page, 1), per_page, (count + per_page - 1) / per_page};
}

// page_ may point past the end after windows have closed or the room has grown, so it is limited
// whenever it is read.
int Taskbar::shown_page(const Pages& pages) const {
    return std::min(page_, pages.count - 1);
}

Rect Taskbar::page_zone(const Pages& pages) const {
    if (pages.count == 1)
        return {};
    // Placed after a full page of slots, so the button stays put on a last page that has fewer
    // windows.
    return area_.left_strip(PAGE_SLOT - BUTTON_GAP).moved(BUTTONS_LEFT + pages.per_page * pages.slot, 0);
}

std::string Taskbar::page_label(const Pages& pages) const {
    return fmt::format("{}/{}", shown_page(pages) + 1, pages.count);
}

template <typename Visit>
void Taskbar::for_each_shown(Visit visit) const {
    const Pages pages = this->pages();
    const WindowList& windows = stack_.in_opening_order();
    // The last page may be short. The index passed to visit counts over all pages, not within the
    // shown one.
    const int first = shown_page(pages) * pages.per_page, end = std::min(first + pages.per_page, count_of(windows));
    Rect column = area_.left_strip(pages.slot - BUTTON_GAP).moved(BUTTONS_LEFT, 0);
    for (int index = first; index < end; ++index) {
        visit(index, *windows[index], column);
        column = column.moved(pages.slot, 0);
    }
}

// Adds no damage itself, so the new glass appears only once the bar is damaged by something else.
void Taskbar::make_glass(Frost& frost) {
    // The shift brings the bar's corner on the screen to the canvas's own corner.
    glass_.draw(frost.glass(area_), -area_.origin());
    glass_.fill(glass_.bounds(), 0x9010111A);
    glass_.fill(glass_.bounds().top_strip(1), 0x30FFFFFF);
}

void Taskbar::set_settings_icon(AppIcon icon) {
    settings_icon_ = std::move(icon);
    damage_.add(area_);
}

void Taskbar::hover(Point pointer) {
    const bool hot = settings_zone().contains(pointer);
    // Only crossing the zone's edge causes a redraw, not each movement of the pointer.
    if (std::exchange(settings_hot_, hot) != hot)
        damage_.add(settings_zone());
}

void Taskbar::press(Point pointer) {
    if (start_zone().contains(pointer))
        return menu_.toggle();
    if (settings_zone().contains(pointer))
        return hooks_.launch(std::string(SETTINGS_APP));
    if (show_desktop_zone().contains(pointer))
        return stack_.toggle_desktop();

    const Pages pages = this->pages();
    if (page_zone(pages).contains(pointer)) {
        // Steps from the page shown rather than from page_, which may lie past the end. After the
        // last page comes the first: with 2 pages, (1 + 1) % 2 is 0.
        page_ = (shown_page(pages) + 1) % pages.count;
        return damage_.add(area_);
    }
    const WindowList& windows = stack_.in_opening_order();
    // Rounding down matters left of the buttons: at x 60 the offset is -4, which gives column -1
    // and not 0. The gap after a button counts as part of it.
    const int column = floor_div(pointer.x - BUTTONS_LEFT, pages.slot);
    const int index = shown_page(pages) * pages.per_page + column;
    // A column beyond the page must be refused here, as its index could otherwise name a window of
    // the next page.
    if (column < 0 || column >= pages.per_page || index >= count_of(windows))
        return;
    if (windows[index] == stack_.focused())
        stack_.minimize(windows[index]);
    else
        stack_.focus(windows[index]);
}

void Taskbar::refresh(Ticks now) {
    if (std::exchange(seen_revision_, stack_.revision()) != stack_.revision()) {
        damage_.add(area_);
        follow_focus();
    }
    if (std::exchange(seen_menu_open_, menu_.is_open()) != menu_.is_open())
        damage_.add(start_zone());
    // The first call reads the clock at once; later ones wait at least CLOCK_CHECK_TICKS between
    // readings.
    if (!clock_checked_ || now - *clock_checked_ >= CLOCK_CHECK_TICKS) {
        clock_checked_ = now;
        read_clock();
    }
}

// A window that takes the focus, as a new one does, shows its button; turning the pages leaves the focus where it is.
void Taskbar::follow_focus() {
    const std::shared_ptr<Window>& focused = stack_.focused();
    if (focused == seen_focus_.lock())
        return;
    // Held weakly, so that the bar does not keep a closed window alive. A focus that has gone
    // compares equal to no focus.
    seen_focus_ = focused;
    const WindowList& windows = stack_.in_opening_order();
    // With 20 to a page, the window at index 23 is on page 1, counted from 0. Without a focus the
    // page stays as it is.
    if (const auto found = std::ranges::find(windows, focused); focused && found != windows.end())
        page_ = static_cast<int>(found - windows.begin()) / pages().per_page;
}

void Taskbar::read_clock() {
    std::string time = Clock::label(), date = Clock::date_label();
    if (time == time_ && date == date_)
        return;
    time_ = std::move(time);
    date_ = std::move(date);
    // The wider of the two lines sets the clock's width, so the new texts must be stored before
    // this.
    const int width = std::max(Gfx::text_width(time_, Gfx::CLOCK_TIME), Gfx::text_width(date_, Gfx::CLOCK_DATE));
    const int left = show_desktop_zone().left() - CLOCK_PAD - width;
    // A clock of another width moves everything that shares the bar with it.
    const bool moved = std::exchange(clock_left_, left) != left;
    // At an unchanged width, only the part right of Settings needs a redraw.
    damage_.add(moved ? area_ : area_.inset(settings_zone().right(), 0, 0, 0));
}

void Taskbar::draw(Canvas& back, Frost&) const {
    const auto clip = back.clipped(area_);
    if (back.clip_rect().empty())
        return;
    back.draw(glass_, area_.origin());
    draw_start_button(back);
    for_each_shown([&](int, const Window& window, Rect column) { draw_window_button(back, window, column); });
    draw_page_button(back, pages());
    draw_settings_button(back);
    draw_clock(back);
}

void Taskbar::draw_start_button(Canvas& back) const {
    if (!back.clip_rect().intersects(start_zone()))
        return;
    back.rrect(start_zone().inset(8, BUTTON_INSET), BUTTON_RADIUS, menu_.is_open() ? 0x50FFFFFF : 0x20FFFFFF);
    // Points are relative to the bar's corner. The gem spans 18 to 38 across, so its middle, 28,
    // is that of the 56 wide start zone.
    const auto gem = [&](int x, int y) { return area_.origin().moved(x, y); };
    back.tri(gem(18, 18), gem(38, 18), gem(28, 34), Theme::accent());
    back.tri(gem(21, 12), gem(35, 12), gem(38, 18), Theme::accent_light());
    back.tri(gem(21, 12), gem(18, 18), gem(38, 18), Theme::accent_light());
}

Rect Taskbar::button_rect(Rect column) {
    return column.inset(0, BUTTON_INSET);
}

// At the button's left; in a button too narrow for that, as large as fits in its middle, or none below a legible size,
// so that the icons of many windows never run into one another.
std::optional<Rect> Taskbar::icon_rect(Rect column) {
    // A column is the slot without its gap: the least slot of 32 gives a column of 24, so an icon
    // of 20. Below a column of 16 there is none. Smaller icons are centred at the same height as
    // full ones, 24 below the top.
    if (column.width() >= ICON_LEFT + ICON)
        return Rect::at(column.origin().moved(ICON_LEFT, ICON_TOP), {ICON, ICON});
    const int size = std::min(ICON, column.width() - 4);
    if (size < LEAST_ICON)
        return std::nullopt;
    return Rect::centered_on({column.center().x, column.top() + ICON_TOP + ICON / 2}, {size, size});
}

std::optional<Rect> Taskbar::title_rect(Rect column) {
    if (column.width() < TITLED_FROM)
        return std::nullopt;
    // The left inset clears the icon, which ends at 32. The widest column, 160, leaves 112 for the
    // title, and the narrowest with a title, 72, leaves 24.
    return column.inset(40, 0, 8, 0).top_strip(Gfx::line_height()).moved(0, 16);
}

void Taskbar::draw_window_button(Canvas& back, const Window& window, Rect column) const {
    // Compared by address; without a focused window no button is lit.
    const bool active = &window == stack_.focused().get();
    back.rrect(button_rect(column), BUTTON_RADIUS, active ? BUTTON_LIT : BUTTON_PLAIN);
    if (const auto icon = icon_rect(column))
        window.shown_icon().draw(back, icon->origin(), icon->width());
    if (const auto box = title_rect(column)) {
        const auto clip = back.clipped(column.inset(40, 0, 8, 0));
        UI::text_fit(back, box->origin(), window.shown_title(), box->width(),
                     window.minimized() ? Theme::DIM : Theme::TEXT);
    }
    // The accent line is never wider than its column, so on narrow buttons it does not reach into
    // the neighbours.
    if (const int accent_w = std::min(ACCENT_W, column.width()); active)
        back.fill(column.center().x - accent_w / 2, column.top() + 40, accent_w, 2, Theme::accent());
}

void Taskbar::draw_page_button(Canvas& back, const Pages& pages) const {
    const Rect zone = page_zone(pages);
    if (zone.empty())
        return;
    back.rrect(button_rect(zone), BUTTON_RADIUS, BUTTON_PLAIN);
    back.text_center(zone, page_label(pages), Theme::TEXT, Gfx::SMALL);
}

void Taskbar::draw_settings_button(Canvas& back) const {
    const Rect zone = settings_zone();
    back.rrect(zone.inset(2, BUTTON_INSET), BUTTON_RADIUS, settings_hot_ ? BUTTON_LIT : BUTTON_PLAIN);
    settings_icon_.draw(back, zone.origin().moved((SETTINGS_W - ICON) / 2, ICON_TOP), ICON);
}

Rect Taskbar::time_rect() const {
    const int time_h = Gfx::line_height(Gfx::CLOCK_TIME), date_h = Gfx::line_height(Gfx::CLOCK_DATE);
    // Centres the two lines as one block, but keeps them at least 2 below the top where the bar is
    // too low for both.
    const int top = area_.top() + std::max((area_.height() - time_h - date_h) / 2, 2);
    // The right edge repeats the sum in read_clock(), so the box is as wide as the wider line.
    // Both places must change together.
    return Rect::between(clock_left_, top, show_desktop_zone().left() - CLOCK_PAD, top + time_h);
}

Rect Taskbar::date_rect() const {
    const Rect time = time_rect();
    return time.moved(0, time.height()).with_height(Gfx::line_height(Gfx::CLOCK_DATE));
}

void Taskbar::draw_clock(Canvas& back) const {
    back.text(time_rect().origin(), time_, Theme::TEXT, Gfx::CLOCK_TIME);
    back.text(date_rect().origin(), date_, Theme::DIM, Gfx::CLOCK_DATE);
    // A thin line marks where the show desktop zone begins.
    back.fill(show_desktop_zone().left_strip(1).inset(0, 8), 0x40FFFFFF);
}

// Reports the places that the drawing uses, with each text tied by name to the button that holds
// it. The names of window buttons carry the index in opening order, so they do not start again at
// 0 on a later page.
std::vector<App::LayoutBox> Taskbar::layout_boxes() const {
    using enum App::LayoutBox::Kind;
    std::vector<App::LayoutBox> boxes{{CONTROL, "start", start_zone().inset(8, BUTTON_INSET)}};
    for_each_shown([&](int index, const Window& window, Rect column) {
        const std::string button = fmt::format("button {}", index);
        boxes.push_back({CONTROL, button, button_rect(column)});
        if (const auto icon = icon_rect(column))
            boxes.push_back({.kind = CONTROL, .name = fmt::format("icon {}", index), .rect = *icon, .owner = button});
        if (const auto box = title_rect(column))
            boxes.push_back({TEXT, fmt::format("title {}", index), *box,
                             UI::ellipsis(window.shown_title(), box->width()), Gfx::UI, App::LayoutBox::Cut::NEVER,
                             button});
    });
    if (const Pages pages = this->pages(); pages.count > 1) {
        const Rect zone = page_zone(pages);
        const std::string label = page_label(pages);
        // The label's box is its measured size centred in the zone, as text_center() gets only the
        // zone.
        const Size size{Gfx::text_width(label, Gfx::SMALL), Gfx::line_height(Gfx::SMALL)};
        boxes.push_back({CONTROL, "pages", button_rect(zone), label});
        boxes.push_back({TEXT, "page", zone.centered(size), label, Gfx::SMALL, App::LayoutBox::Cut::NEVER, "pages"});
    }
    boxes.push_back({CONTROL, "settings", settings_zone().inset(2, BUTTON_INSET)});
    boxes.push_back({TEXT, "time", time_rect(), time_, Gfx::CLOCK_TIME});
    boxes.push_back({TEXT, "date", date_rect(), date_, Gfx::CLOCK_DATE});
    boxes.push_back({CONTROL, "show desktop", show_desktop_zone()});
    return boxes;
}
