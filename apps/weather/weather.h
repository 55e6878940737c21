#pragma once

#include "apps/weather/weather_layout.h"
#include "apps/weather/weather_station.h"
#include "lib/desktop/app.h"
#include "lib/ui/text_field.h"

// The weather at a place that the user types or picks. It asks once by itself, as soon as the network has an address.
class Weather : public App {
public:
    Weather();

    std::string title() const override { return "Weather"; }
    std::string icon_glyph() const override { return "☀"; }
    Color icon_color() const override { return 0xFF0EA5E9; }
    Size initial_size() const override { return {580, 440}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void closed() override;

    const WeatherStation& station() const { return station_; }
    WeatherLayout layout() const { return WeatherLayout(client_size(), scroll_, tiles()); }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

private:
    static constexpr int PLACE_LIMIT = 40;

    void ask();
    void press(std::string_view label);
    void scroll_by(int pixels);
    WeatherLayout::Tiles tiles() const;

    TextField field_;
    WeatherStation station_;
    std::string_view hover_;
    bool asks_by_itself_ = true;
    // How far the window is scrolled, when it is too short for all of it.
    int scroll_ = 0;
};
