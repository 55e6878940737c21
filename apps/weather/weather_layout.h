#pragma once

#include "lib/ui/chips.h"

// Where the weather window's parts lie, for drawing and for hit tests. Only the footer follows the height.
struct WeatherLayout {
    static constexpr std::string_view SHOW = "Show";

    explicit WeatherLayout(Size size);

    // In rows of four.
    Rect tile(int index) const;
    // Of the button or chip at a place; empty where there is none.
    std::string_view label_at(Point place) const;

    Rect field, button, sky, footer;
    std::vector<Chip> chips;
};
