#pragma once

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

void draw(Canvas& canvas, const WeatherLayout& layout, const Scene& scene);

} // namespace WeatherPainter
