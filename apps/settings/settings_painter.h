#pragma once

#include <span>
#include <string>
#include <vector>

#include "apps/settings/settings_layout.h"
#include "lib/gfx/canvas.h"
#include "lib/ui/ui.h"

// Paints the Settings window.
class SettingsPainter {
public:
    // What the controls show. It is read from the system, so a change made anywhere else shows here too.
    struct Controls {
        std::string_view wallpaper;
        int thumbnails_built;
        int accent_index;
        Color accent;
        bool twelve_hour, show_seconds;
        int offset;
        std::optional<SettingsControl> hot;
        int scroll;

        bool operator==(const Controls&) const = default;
    };

    // What changes by itself.
    struct Readouts {
        std::optional<int> percent_painted;
        std::string time_line;

        bool operator==(const Readouts&) const = default;
    };

    // A text as it is drawn: cut to its room, at its corner, in its font.
    using Text = UI::PlacedText;

    // The sections' headings, the clock's row labels and the accent's name, in the sections.
    static std::vector<Text> section_texts(const SettingsLayout& layout, int accent_index);
    // The footer's two lines, or none where there is no room for them.
    static std::vector<Text> footer_texts(const SettingsLayout& layout);
    // The progress line while a wallpaper is painted, and the time line.
    static std::vector<Text> readout_texts(const SettingsLayout& layout, std::string_view wallpaper,
                                           const Readouts& readouts);

    SettingsPainter(Canvas& canvas, const SettingsLayout& layout, const Controls& controls)
        : canvas_(canvas), layout_(layout), controls_(controls) {}

    void draw_controls(std::span<const Canvas> thumbnails) const;
    // Touches only their two bands.
    void draw_readouts(const Readouts& readouts) const;

private:
    void draw_wallpapers(std::span<const Canvas> thumbnails) const;
    void draw_accents() const;
    void draw_clock() const;
    void draw_segment(SettingsControl control, std::string_view label, bool chosen) const;
    void draw_switch(SettingsControl control, bool enabled) const;
    void draw_button(SettingsControl control, std::string_view label) const;
    void draw_footer() const;
    void draw_progress(int percent) const;
    void draw_texts(const std::vector<Text>& texts) const;
    Color lit_if_hot(SettingsControl control, Color color) const;

    Canvas& canvas_;
    SettingsLayout layout_;
    Controls controls_;
};
