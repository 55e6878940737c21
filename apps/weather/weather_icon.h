#pragma once

#include "lib/gfx/canvas.h"

// The picture of a kind of weather, about 110 pixels across, and the sky behind it.
struct WeatherIcon {
    enum class Kind { CLEAR, PARTLY, CLOUDY, RAIN, SNOW, STORM, FOG };

    struct Sky {
        Color top, bottom;
    };

    Kind kind = Kind::CLOUDY;
    bool night = false;

    // By the keywords in the service's description.
    static Kind kind_of(std::string_view condition);

    Sky sky() const;
    void draw(Canvas& canvas, Point center) const;
};
