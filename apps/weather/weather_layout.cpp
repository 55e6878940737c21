#include "apps/weather/weather_layout.h"

#include "apps/weather/weather_station.h"

namespace {

constexpr int MARGIN = 16, GAP = 8, FIELD_H = 36, BUTTON_W = 96, CHIPS_TOP = 64, CHIP_H = 28;
constexpr int SKY_TOP = 106, SKY_H = 150, TILES_TOP = 268, TILE_H = 56, TILES_IN_A_ROW = 4, FOOTER_H = 24;

} // namespace

WeatherLayout::WeatherLayout(Size size) {
    const Rect inner = Rect::of(size).inset(MARGIN, MARGIN, MARGIN, 0);
    field = inner.top_strip(FIELD_H).inset(0, 0, BUTTON_W + GAP, 0);
    button = inner.top_strip(FIELD_H).right_strip(BUTTON_W);
    sky = Rect::at(MARGIN, SKY_TOP, inner.width(), SKY_H);
    footer = inner.bottom_strip(FOOTER_H);
    chips = Chip::lay_out(WeatherStation::PLACES,
                          {.origin = {MARGIN, CHIPS_TOP}, .height = CHIP_H, .padding = 12, .gap = GAP});
}

Rect WeatherLayout::tile(int index) const {
    const int width = (sky.width() - (TILES_IN_A_ROW - 1) * GAP) / TILES_IN_A_ROW;
    return Rect::at(MARGIN + index % TILES_IN_A_ROW * (width + GAP),
                    TILES_TOP + index / TILES_IN_A_ROW * (TILE_H + GAP), width, TILE_H);
}

std::string_view WeatherLayout::label_at(Point place) const {
    if (button.contains(place))
        return SHOW;
    for (const Chip& chip : chips)
        if (chip.box.contains(place))
            return chip.label;
    return "";
}
