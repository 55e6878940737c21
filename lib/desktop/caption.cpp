#include "lib/desktop/caption.h"

#include "lib/ui/ui.h"

namespace {

constexpr Size PANEL{800, 88};
constexpr int GAP = 8, PADDING = 22, LINES = 2, LINE_PITCH = 20;
constexpr Frost::Panel GLASS{12, 0xE418192A, 130};

} // namespace

Caption::Caption(Damage& damage, Rect work_area)
    : damage_(damage), panel_(work_area.bottom_strip(PANEL.height).moved(0, -GAP).centered(PANEL)) {}

void Caption::show(std::string_view heading, std::string_view text, std::string_view hint) {
    std::vector<std::string> lines = UI::wrap_to(text, PANEL.width - 2 * PADDING);
    lines.resize(LINES);
    content_ = {std::string(heading), std::string(hint), std::move(lines)};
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
