#pragma once

#include "lib/ui/chips.h"

// Where the weather window's parts lie, for drawing and for hit tests. Only the footer follows the height. A narrower
// window than the default puts fewer tiles in a row; one too short for all of it scrolls what lies above the footer.
// The chips do not wrap: those that the right margin would cut are left out.
struct WeatherLayout {
    static constexpr std::string_view SHOW = "Show";
    // Of the sky's text column beside the picture: with less the picture is left out.
    static constexpr int LEAST_TEXT_COLUMN = 150;
    static constexpr FontId MESSAGE_FONT = Gfx::BOLD;
    static constexpr int TILE_COUNT = 8;

    // The tiles are there while a report is shown, and only then is there anything below the sky to scroll to.
    enum class Tiles { NONE, SHOWN };

    // A line of the sky's message.
    struct Line {
        std::string text;
        Rect box;
    };

    WeatherLayout(Size size, int scroll, Tiles tiles);

    // In rows of four, or fewer where they would be too narrow for their values.
    Rect tile(int index) const;
    // Of the button or chip at a place; empty where there is none, and under the footer.
    std::string_view label_at(Point place) const;
    // Beside the picture, or the whole sky where the picture is left out.
    Rect text_column() const;
    bool shows_picture() const;
    // In whole words on as many lines as the sky holds, centred in it; the last line that fits ends in "…" when the
    // words go on.
    std::vector<Line> message_lines(std::string_view message) const;

    Rect field, button, sky, footer;
    // Where the rest shows, above the footer.
    Rect content;
    std::vector<Chip> chips;
    int tiles_in_a_row = 4, scroll = 0, content_height = 0;
};
