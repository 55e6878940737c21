#include "apps/clock/alarm_view.h"

#include <utility>

namespace {

constexpr struct {
    const char* label;
    int minutes;
    const char* key;
} CHANGES[] = {{"– 1 h", -60, "pgdn"}, {"+ 1 h", 60, "pgup"}, {"– 1 min", -1, "down"}, {"+ 1 min", 1, "up"}};

} // namespace

// A low window gives up the line under the figures first, then the buttons that move the time, which the arrow keys
// also do, then the big font. The line of an alarm that is on says when it rings, which nothing else shows, so the
// window keeps it to the last and gives up the big font first; so does one too low for the button that turns the
// alarm on, for the line is then the one place that says what Enter did. The button itself looks different on and
// off.
std::vector<ClockView::Piece> AlarmView::pieces(Size client) {
    using enum Piece::Kind;
    ButtonRow changes{0, NARROW_BUTTON_W, {}};
    for (const auto& [label, minutes, key] : CHANGES)
        changes.buttons.push_back({label, [this, steps = minutes] { adjust(steps); }, PLAIN, key});
    const Button on_or_off{alarm_.is_on() ? "Turn off" : "Turn on", [this] { toggle(); },
                           alarm_.is_on() ? PLAIN : PRIMARY, "enter"};
    const ButtonRow switch_row{0, BUTTON_W, {on_or_off}};
    const Piece figures{FIGURES, FIGURES_TOP, alarm_.is_on() ? 0 : 2, alarm_.time_text()};
    const bool switch_shown = holds({figures, {ROW, 0, 3, "", switch_row}}, client);
    const std::string state = alarm_.is_on() ? "On: rings in " + alarm_.time_left_text() : "Off";
    const std::string caption = fmt::format("{}  •  {}, as the clock", state, zone_label());
    return {figures,
            {CAPTION, FIGURES_TOP + 70, switch_shown && !alarm_.is_on() ? 0 : 4, caption},
            {ROW, FIGURES_TOP + 104, 1, "", changes},
            {ROW, FIGURES_TOP + 156, 3, "", switch_row}};
}

std::optional<int64_t> AlarmView::look() {
    return alarm_.is_on() ? std::optional(alarm_.minutes_left()) : std::nullopt;
}
