#pragma once

#include <string>
#include <vector>

#include "apps/weather/weather_layout.h"
#include "apps/weather/weather_station.h"
#include "lib/ui/text_field.h"

// Paints the whole weather window.
namespace WeatherPainter {

struct Scene {
    const TextField& field;
    const WeatherStation& station;
    const Network& network;
    std::string_view hover;
};

// A text of the window as it is drawn: cut to its room, at its top left corner.
struct PlacedText {
    std::string text;
    Point corner;
    FontId font;
    Color color;

    Rect box() const { return Rect::at(corner, {Canvas::text_w(text, font), Canvas::font_h(font)}); }
};

void draw(Canvas& canvas, const WeatherLayout& layout, const Scene& scene);
// Those of the sky and the tiles, which scroll; the field, the button and the chips draw their own.
std::vector<PlacedText> content_texts(const WeatherLayout& layout, const Scene& scene);
PlacedText footer_text(const WeatherLayout& layout, const Network& network);

} // namespace WeatherPainter
