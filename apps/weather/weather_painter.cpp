#include "apps/weather/weather_painter.h"

#include "apps/weather/weather_icon.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/net/network.h"
#include "lib/net/weather/weather_report.h"
#include "lib/ui/ui.h"

namespace WeatherPainter {
namespace {

using Report = WeatherStation::Report;

constexpr int SKY_RADIUS = 12, TILE_RADIUS = 10, PADDING = 12, ICON_X = 92;
constexpr Color PLACE_COLOR = 0xD0FFFFFF;

struct Tile {
    std::string_view name, value;
};

std::string without_plus(std::string_view text) {
    return Text::replace_all(text, "+", "");
}

std::string_view hours_and_minutes(std::string_view time) {
    return Utf8::first(time, 5);
}

// A gradient has no round corners, so it lies between two rounded boxes.
void draw_sky(Canvas& canvas, Rect box, WeatherIcon::Sky sky) {
    canvas.rrect(box, SKY_RADIUS, sky.bottom);
    canvas.rrect(box.inset(0, 0, 0, SKY_RADIUS), SKY_RADIUS, sky.top);
    canvas.grad(box.inset(0, SKY_RADIUS), sky.top, sky.bottom);
}

// The place is the one asked about last: while a new one is asked, the old report stays under its name.
// A sky too narrow for the picture beside the text shows the text alone, the temperature then cut like the rest.
void draw_weather(Canvas& canvas, const WeatherLayout& layout, const Report& report, std::string_view place) {
    const WeatherReading& reading = report.reading;
    const Rect box = layout.sky;
    const WeatherIcon icon{WeatherIcon::kind_of(reading.condition), reading.night()};
    draw_sky(canvas, box, icon.sky());
    const Rect column = layout.text_column();
    if (layout.shows_picture()) {
        icon.draw(canvas, {box.left() + ICON_X, box.center().y});
        canvas.text(column.origin().moved(0, 14), without_plus(reading.temperature), Gfx::WHITE, Gfx::HUGE);
    } else {
        UI::text_fit(canvas, column.origin().moved(0, 14), without_plus(reading.temperature), column.width(),
                     Gfx::WHITE, Gfx::HUGE);
    }
    UI::text_fit(canvas, column.origin().moved(0, 84), reading.condition, column.width(), Gfx::WHITE, Gfx::TITLE);
    UI::text_fit(canvas, column.origin().moved(0, 116), place, column.width(), PLACE_COLOR);
}

void draw_tiles(Canvas& canvas, const WeatherLayout& layout, const Report& report) {
    const WeatherReading& reading = report.reading;
    const std::string took = fmt::format("{} ms", report.answer_ms);
    const Tile tiles[] = {{"Feels like", reading.feels_like},
                          {"Humidity", reading.humidity},
                          {"Wind", reading.wind},
                          {"Pressure", reading.pressure},
                          {"Sunrise", hours_and_minutes(reading.sunrise)},
                          {"Sunset", hours_and_minutes(reading.sunset)},
                          {"Time there", hours_and_minutes(reading.time_there)},
                          {"Answer took", took}};
    for (int i = 0; i < count_of(tiles); ++i) {
        canvas.rrect(layout.tile(i), TILE_RADIUS, Theme::PANEL);
        const Rect inner = layout.tile(i).inset(PADDING, 0);
        UI::text_fit(canvas, inner.origin().moved(0, 8), tiles[i].name, inner.width(), Theme::DIM, Gfx::SMALL);
        UI::text_fit(canvas, inner.origin().moved(0, 27), without_plus(tiles[i].value), inner.width(), Theme::TEXT,
                     Gfx::BOLD);
    }
}

std::string footer(const Network& network) {
    if (!network.up())
        return "No network.";
    return fmt::format("From {}, over this system's own TCP/IP in C++: {} frames in, {} out. F5 asks again.",
                       WeatherReport::HOST, network.frames_in(), network.frames_out());
}

void draw_content(Canvas& canvas, const WeatherLayout& layout, const Scene& scene) {
    const auto clip = canvas.clipped(layout.content);
    scene.field.draw(canvas, layout.field, {.focused = true});
    canvas.button(layout.button, WeatherLayout::SHOW, {.hot = scene.hover == WeatherLayout::SHOW, .primary = true});
    for (const Chip& chip : layout.chips)
        chip.draw(canvas, {.chosen = chip.label == scene.station.place(), .hot = chip.label == scene.hover});

    if (const auto& report = scene.station.report()) {
        draw_weather(canvas, layout, *report, scene.station.place());
        draw_tiles(canvas, layout, *report);
    } else {
        draw_sky(canvas, layout.sky, WeatherIcon{}.sky());
        for (const auto& line : layout.message_lines(scene.station.message(scene.network)))
            canvas.text(line.box.origin(), line.text, Gfx::WHITE, WeatherLayout::MESSAGE_FONT);
    }
}

} // namespace

void draw(Canvas& canvas, const WeatherLayout& layout, const Scene& scene) {
    canvas.clear(Theme::WINDOW);
    draw_content(canvas, layout, scene);
    UI::scrollbar(canvas, layout.content, layout.scroll, layout.content.height(), layout.content_height);
    UI::text_fit(canvas, layout.footer.origin(), footer(scene.network), layout.footer.width(), Theme::FAINT,
                 Gfx::SMALL);
}

} // namespace WeatherPainter
