#include "apps/settings/settings_layout.h"

using enum SettingsControl::Kind;

namespace {

using Row = SettingsLayout::ClockRow;

constexpr int SEGMENT_W = 90, SWITCH_W = 52, STEPPER_W = 36, ZONE_NAME_W = 108, ABOUT_W = 140;

Rect in_row(Row row, int indent, int width) {
    return Rect::at(SettingsLayout::CONTROL_X + indent, SettingsLayout::top_of(row), width, SettingsLayout::CONTROL_H);
}

} // namespace

Rect SettingsLayout::zone_name() const {
    return in_row(Row::ZONE, STEPPER_W, ZONE_NAME_W);
}

Rect SettingsLayout::time_line() const {
    const Rect later = rect({ZONE_LATER});
    return Rect::between(later.right() + MARGIN, later.top(), client_.right(), later.bottom());
}

Rect SettingsLayout::rect(SettingsControl control) const {
    switch (control.kind) {
    case FORMAT_24: return in_row(Row::FORMAT, 0, SEGMENT_W);
    case FORMAT_12: return in_row(Row::FORMAT, SEGMENT_W, SEGMENT_W);
    case SECONDS: return in_row(Row::SECONDS, 0, SWITCH_W).inset(0, 2);
    case ZONE_EARLIER: return in_row(Row::ZONE, 0, STEPPER_W);
    case ZONE_LATER: return in_row(Row::ZONE, STEPPER_W + ZONE_NAME_W, STEPPER_W);
    case ABOUT: return footer().inset(MARGIN, (FOOTER_H - CONTROL_H) / 2).right_strip(ABOUT_W);
    case WALLPAPER: return THUMBNAILS.rect(control.index);
    case ACCENT: return SWATCHES.rect(control.index);
    }
    return {};
}

std::optional<SettingsControl> SettingsLayout::control_at(Point point) const {
    for (const auto kind : {FORMAT_24, FORMAT_12, SECONDS, ZONE_EARLIER, ZONE_LATER, ABOUT})
        if (rect({kind}).contains(point))
            return SettingsControl{kind};
    if (const auto index = THUMBNAILS.index_at(point))
        return SettingsControl{WALLPAPER, *index};
    if (const auto index = SWATCHES.index_at(point))
        return SettingsControl{ACCENT, *index};
    return std::nullopt;
}
