#include "lib/desktop/caption.h"

#include "lib/base/utf8.h"
#include "lib/ui/ui.h"

namespace {

constexpr Size PANEL{800, 88};
constexpr int GAP = 8, PADDING = 22, LINES = 2, LINE_PITCH = 20;
constexpr Frost::Panel GLASS{12, 0xE418192A, 130};
constexpr int ROOM = PANEL.width - 2 * PADDING;
// What of a long text is wrapped: more than two lines show, unless a word or a run of spaces of tens of thousands of
// bytes comes first, so that a text of any length costs the desktop little.
constexpr size_t WRAPPED_BYTES = 64 * 1024;

} // namespace

Caption::Caption(Damage& damage, Rect work_area)
    : damage_(damage), panel_(work_area.bottom_strip(PANEL.height).moved(0, -GAP).centered(PANEL)) {}

void Caption::show(std::string_view heading, std::string_view text, std::string_view hint) {
    std::vector<std::string> lines = UI::wrap_to(Utf8::fit_bytes(text, WRAPPED_BYTES), ROOM);
    lines.resize(LINES);
    // Each keeps what the panel can show of it, at a pixel a character at least: the lines and the heading from their
    // left ends, the hint from its right one.
    for (std::string& line : lines)
        line.resize(Utf8::first(line, ROOM + 1).size());
    content_ = {std::string(Utf8::first(heading, ROOM + 1)), std::string(Utf8::last(hint, ROOM + 1)), std::move(lines)};
    damage_.add(Frost::with_shadow(panel_));
}

void Caption::hide() {
    if (std::exchange(content_, std::nullopt))
        damage_.add(Frost::with_shadow(panel_));
}

void Caption::draw(Canvas& back, Frost& frost) const {
    if (!content_ || !back.clip_rect().intersects(Frost::with_shadow(panel_)))
        return;
    frost.draw_panel(back, panel_, GLASS);
    const auto clip = back.clipped(panel_);
    const Rect inner = panel_.inset(PADDING, 0);
    back.fill(panel_.left(), panel_.top() + 14, 3, 22, Theme::accent());
    back.text(inner.origin().moved(0, 12), content_->heading, Theme::TEXT, Gfx::BOLD);
    const int hint_left = inner.right() - Gfx::text_width(content_->hint, Gfx::SMALL);
    back.text(hint_left, inner.top() + 14, content_->hint, Theme::DIM, Gfx::SMALL);
    for (int line = 0; line < LINES; ++line)
        back.text(inner.origin().moved(0, 38 + line * LINE_PITCH), content_->lines[line], Theme::DIM);
}
