#include "apps/clock/alarm_view.h"

#include <utility>

namespace {

constexpr std::pair<const char*, int> CHANGES[] = {{"– 1 h", -60}, {"+ 1 h", 60}, {"– 1 min", -1}, {"+ 1 min", 1}};

} // namespace

void AlarmView::draw(Canvas& canvas) {
    draw_figures(canvas, FIGURES_TOP, alarm_.time_text());
    const std::string state = alarm_.is_on() ? "On: rings in " + alarm_.time_left_text() : "Off";
    draw_caption(canvas, FIGURES_TOP + 70, fmt::format("{}  •  {}, as the clock", state, zone_label()));
}

std::vector<ClockView::ButtonRow> AlarmView::button_rows(Size) {
    ButtonRow changes{FIGURES_TOP + 104, NARROW_BUTTON_W, {}};
    for (const auto& [label, minutes] : CHANGES)
        changes.buttons.push_back({label, [this, steps = minutes] { adjust(steps); }});
    const Button on_or_off{alarm_.is_on() ? "Turn off" : "Turn on", [this] { toggle(); }, PRIMARY};
    return {changes, {FIGURES_TOP + 156, BUTTON_W, {on_or_off}}};
}

std::optional<int64_t> AlarmView::look() {
    return alarm_.is_on() ? std::optional(alarm_.minutes_left()) : std::nullopt;
}
