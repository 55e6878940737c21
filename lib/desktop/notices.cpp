#include "lib/desktop/notices.h"

#include <fmt/core.h>

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/gfx/theme.h"
#include "lib/ui/ui.h"

namespace {

constexpr int MARGIN = 16, HEIGHT = 40, PITCH = 52, PADDING = 20;
// What a notice keeps of its text, cut where a character begins: its one line shows far less, and a program's text may
// be of any length.
constexpr size_t KEPT_BYTES = 1024;
constexpr Frost::Panel GLASS{10, 0xD8202232, 110};

int width_for(std::string_view text) {
    return saturate<int>(int64_t{Gfx::text_width(text)} + 2 * PADDING);
}

// A notice as wide as the screen lets it be. What it names is cut with an ellipsis, and the hint after its last gap,
// as in "Building a.rb…  Ctrl+C stops it", stays whole where there is room for a word before it.
std::string fitted(const std::string& text, int screen_w) {
    const int room = screen_w - 2 * MARGIN - 2 * PADDING;
    if (Gfx::text_width(text) <= room)
        return text;
    const size_t gap = text.rfind("  ");
    if (gap != std::string::npos && gap > 0) {
        const std::string_view hint = std::string_view(text).substr(gap);
        const int head_room = room - Gfx::text_width(hint);
        const std::string head = UI::ellipsis(std::string_view(text).substr(0, gap), head_room);
        if (head_room > 0 && head != UI::ELLIPSIS && !head.empty())
            return head + std::string(hint);
    }
    return UI::ellipsis(text, room);
}

void draw_content(Canvas& back, Rect panel, std::string_view text, Color mark) {
    back.fill(panel.left_strip(3).inset(0, 10), mark);
    back.text(panel.origin().moved(PADDING, 12), text, Theme::TEXT);
}

} // namespace

Rect Notices::draw_banner(Canvas& back, std::string_view text) {
    const Rect banner = Rect::at(0, MARGIN, back.w(), HEIGHT).centered({width_for(text), HEIGHT});
    back.rrect(banner, GLASS.radius, 0xF0202232);
    draw_content(back, banner, text, Theme::YELLOW);
    return banner;
}

std::vector<std::string> Notices::texts() const {
    std::vector<std::string> texts;
    for (const Notice& notice : notices_)
        texts.push_back(notice.text);
    return texts;
}

// A notice is one line, and what it names may come from a disk, a program or a peer.
// Those below the screen's bottom edge are not shown at all.
std::vector<LayoutBox> Notices::layout_boxes() const {
    std::vector<LayoutBox> boxes;
    for (int index = 0; index < count_on_screen(); ++index) {
        const Rect text = panel(index).inset(PADDING, 12, PADDING, 0).top_strip(Gfx::line_height());
        if (panel(index).bottom() <= damage_.screen().bottom())
            boxes.push_back({LayoutBox::Kind::TEXT, fmt::format("notice {}", index), text, notices_[index].shown});
    }
    return boxes;
}

void Notices::add(std::string_view raw, Ticks now) {
    const std::string_view part = Utf8::fit_bytes(raw, KEPT_BYTES);
    std::string text = Text::escaped(part) + (part.size() < raw.size() ? "…" : "");
    std::string shown = fitted(text, damage_.screen().width());
    const int width = width_for(shown);
    notices_.push_back({std::move(text), std::move(shown), width, now + LIFETIME});
    damage_all();
}

void Notices::expire(Ticks now) {
    const auto oldest_is_over = [&] { return !notices_.empty() && notices_.front().last_tick < now; };
    if (!oldest_is_over())
        return;
    damage_all();
    while (oldest_is_over())
        notices_.pop_front();
    damage_all();
}

// The first one below the screen still casts its shadow onto it.
int Notices::count_on_screen() const {
    return std::min(count_of(notices_), ceil_div(damage_.screen().height(), PITCH) + 1);
}

Rect Notices::panel(int index) const {
    const int width = notices_[index].width;
    return Rect::at(damage_.screen().right() - MARGIN - width, MARGIN + index * PITCH, width, HEIGHT);
}

void Notices::damage_all() {
    for (int index = 0; index < count_on_screen(); ++index)
        damage_.add(Frost::with_shadow(panel(index)));
}

void Notices::draw(Canvas& back, Frost& frost) const {
    for (int index = 0; index < count_on_screen(); ++index) {
        if (!back.clip_rect().intersects(Frost::with_shadow(panel(index))))
            continue;
        frost.draw_panel(back, panel(index), GLASS);
        draw_content(back, panel(index), notices_[index].shown, Theme::accent());
    }
}
