#pragma once

#include <optional>

#include "lib/system/preferences.h"
#include "lib/ui/cell_grid.h"
#include "lib/wallpapers/wallpapers.h"

// Something to click in the Settings window.
struct SettingsControl {
    enum class Kind { FORMAT_24, FORMAT_12, SECONDS, ZONE_EARLIER, ZONE_LATER, ABOUT, WALLPAPER, ACCENT };

    Kind kind;
    // Which wallpaper or accent.
    int index = 0;

    bool operator==(const SettingsControl&) const = default;
};

// Where everything in the Settings window lies. The controls keep their places at any size, but for the footer's.
class SettingsLayout {
public:
    static constexpr int MARGIN = 20, CLOCK_TOP = 290, ROW_H = 44, CONTROL_X = 200, CONTROL_H = 30, FOOTER_H = 62;
    static constexpr CellGrid THUMBNAILS{{MARGIN, 52}, {104, 58}, 10, count_of(Wallpapers::NAMES)};
    static constexpr CellGrid SWATCHES{{MARGIN, 204}, {30, 30}, 16, count_of(Preferences::ACCENTS)};

    enum class ClockRow { FORMAT, SECONDS, ZONE };

    explicit SettingsLayout(Size client) : client_(Rect::of(client)) {}

    static constexpr int top_of(ClockRow row) { return CLOCK_TOP + 34 + ordinal(row) * ROW_H; }

    Rect progress() const { return between_margins(THUMBNAILS.bounds().bottom() + 32, 24); }
    Rect separator() const { return between_margins(CLOCK_TOP - 18, 1); }
    Rect zone_name() const;
    Rect time_line() const;
    Rect footer() const { return client_.bottom_strip(FOOTER_H); }

    Rect rect(SettingsControl control) const;
    std::optional<SettingsControl> control_at(Point point) const;

private:
    Rect between_margins(int top, int height) const { return client_.inset(MARGIN, 0).moved(0, top).top_strip(height); }

    Rect client_;
};
