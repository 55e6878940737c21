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

// Where everything in the Settings window lies. From the default size up the sections keep their places and only the
// footer follows the size. A narrower window wraps the thumbnails and swatches into more rows and puts the clock's
// controls under their labels; a window too short for the sections scrolls them above the footer.
class SettingsLayout {
public:
    static constexpr int MARGIN = 20, CLOCK_TOP = 290, ROW_H = 44, CONTROL_X = 200, CONTROL_H = 30, FOOTER_H = 62;
    static constexpr Size THUMBNAIL{104, 58}, SWATCH{30, 30};
    // Of the time line beside the zone's buttons: less room puts it on a line of its own.
    static constexpr int TIME_LINE_W = 200;

    enum class ClockRow { FORMAT, SECONDS, ZONE };

    // The scroll is limited to what the size leaves to scroll.
    SettingsLayout(Size client, int scroll);

    // The thumbnails with their names under them, and the swatches.
    CellGrid thumbnails() const { return thumbnails_; }
    Rect thumbnail(int index) const { return thumbnails_.rect(index).top_strip(THUMBNAIL.height); }
    Rect thumbnail_name(int index) const;
    CellGrid swatches() const { return swatches_; }
    Rect accent_name() const;

    int heading_top(int section_top) const { return section_top - 30; }
    int accents_top() const { return swatches_.origin.y; }
    int clock_top() const { return clock_top_; }
    int top_of(ClockRow row) const;
    Rect row_label(ClockRow row) const;

    Rect progress() const { return between_margins(thumbnails_.bounds().bottom() + 8, 24); }
    Rect separator() const { return between_margins(clock_top_ - 18, 1); }
    Rect zone_name() const;
    Rect time_line() const;
    Rect footer() const { return client_.bottom_strip(FOOTER_H); }
    // The two lines left of the About button; empty where there is no room for them.
    Rect footer_text() const;
    // Where the sections show, above the footer.
    Rect sections() const { return Rect::between(0, 0, client_.right(), footer().top()); }

    int scroll() const { return scroll_; }
    int content_height() const { return content_height_; }

    Rect rect(SettingsControl control) const;
    // Only where it shows: a control scrolled under the footer or off the top cannot be clicked.
    std::optional<SettingsControl> control_at(Point point) const;

private:
    Rect between_margins(int top, int height) const { return client_.inset(MARGIN, 0).moved(0, top).top_strip(height); }
    bool stacked() const { return client_.width() < CONTROL_X + 180 + MARGIN; }
    bool time_beside() const { return client_.width() - (CONTROL_X + 200) >= TIME_LINE_W; }
    bool accent_name_beside() const;

    Rect client_;
    int scroll_ = 0;
    CellGrid thumbnails_, swatches_;
    int clock_top_ = CLOCK_TOP, content_height_ = 0;
};
