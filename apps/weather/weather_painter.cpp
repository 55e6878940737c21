/*
 * Draws the window in layers: background, the scrolled content inside a clip, the scrollbar, and
 * the footer outside that clip. Texts are first gathered as placed and cut pieces and then drawn
 * in one loop, so content_texts() and footer_text() give a caller exactly what appears. Whether
 * the station holds a report decides between weather with tiles and a message in the sky. The
 * layout must have been made with Tiles::SHOWN when there is a report, or its scroll range ends
 * below the sky, at 264.
 */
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

// Holds only views, so the strings behind them must outlive the array that add_tiles() builds.
struct Tile {
    std::string_view name, value;
};

// Drops every plus sign, so "+21" is shown as "21"; a minus stays.
std::string without_plus(std::string_view text) {
    return Text::replace_all(text, "+", "");
}

std::string_view hours_and_minutes(std::string_view time) {
    // Seconds fall away: "05:41:30" becomes "05:41". A shorter text stays as it is.
    return Utf8::first(time, 5);
}

// A gradient has no round corners, so it lies between two rounded boxes.
void draw_sky(Canvas& canvas, Rect box, WeatherIcon::Sky sky) {
    // The order matters. In a sky 150 high the gradient covers 12 to 138 and hides the lower round
    // corners of the top box, while the first box still shows as the last 12 rows.
    canvas.rrect(box, SKY_RADIUS, sky.bottom);
    canvas.rrect(box.inset(0, 0, 0, SKY_RADIUS), SKY_RADIUS, sky.top);
    canvas.grad(box.inset(0, SKY_RADIUS), sky.top, sky.bottom);
}

// The place is the one asked about last: while a new one is asked, the old report stays under its name.
// A sky too narrow for the picture beside the text shows the text alone, the temperature then cut like the rest.
void add_weather(std::vector<PlacedText>& texts, const WeatherLayout& layout, const Report& report,
                 std::string_view place) {
    const WeatherReading& reading = report.reading;
    const Rect column = layout.text_column();
    const std::string temperature = without_plus(reading.temperature);
    texts.push_back({layout.shows_picture() ? temperature : UI::ellipsis(temperature, column.width(), Gfx::HUGE),
                     column.origin().moved(0, 14), Gfx::HUGE, Gfx::WHITE});
    texts.push_back({UI::ellipsis(reading.condition, column.width(), Gfx::TITLE), column.origin().moved(0, 84),
                     Gfx::TITLE, Gfx::WHITE});
    texts.push_back({UI::ellipsis(place, column.width()), column.origin().moved(0, 116), Gfx::UI, PLACE_COLOR});
}

void add_tiles(std::vector<PlacedText>& texts, const WeatherLayout& layout, const Report& report) {
    const WeatherReading& reading = report.reading;
    // A named local, because the last tile keeps a view of it until the loop below is done.
    const std::string took = fmt::format("{} ms", report.answer_ms);
    // The number of entries must equal WeatherLayout::TILE_COUNT, from which the layout takes its
    // height and draw_content() the number of panels. An entry more would be text without a panel.
    const Tile tiles[] = {{"Feels like", reading.feels_like},
                          {"Humidity", reading.humidity},
                          {"Wind", reading.wind},
                          {"Pressure", reading.pressure},
                          {"Sunrise", hours_and_minutes(reading.sunrise)},
                          {"Sunset", hours_and_minutes(reading.sunset)},
                          {"Time there", hours_and_minutes(reading.time_there)},
                          {"Answer took", took}};
    for (int i = 0; i < count_of(tiles); ++i) {
        const Rect inner = layout.tile(i).inset(PADDING, 0);
        texts.push_back({UI::ellipsis(tiles[i].name, inner.width(), Gfx::SMALL), inner.origin().moved(0, 8), Gfx::SMALL,
                         Theme::DIM});
        texts.push_back({UI::ellipsis(without_plus(tiles[i].value), inner.width(), Gfx::BOLD),
                         inner.origin().moved(0, 27), Gfx::BOLD, Theme::TEXT});
    }
}

std::string footer(const Network& network) {
    if (!network.up())
        return "No network.";
    return fmt::format("From {}, over this system's own TCP/IP in C++: {} frames in, {} out. F5 asks again.",
                       WeatherReport::HOST, network.frames_in(), network.frames_out());
}

void draw_content(Canvas& canvas, const WeatherLayout& layout, const Scene& scene) {
    // The clip holds until this function returns, which keeps scrolled parts off the footer.
    const auto clip = canvas.clipped(layout.content);
    scene.field.draw(canvas, layout.field, {.focused = true});
    canvas.button(layout.button, WeatherLayout::SHOW, {.hot = scene.hover == WeatherLayout::SHOW, .primary = true});
    // Both states compare texts exactly: a typed "tokyo" does not mark the chip "Tokyo". The mark
    // moves as soon as a place is asked about, since place() changes before the answer comes.
    for (const Chip& chip : layout.chips)
        chip.draw(canvas, {.chosen = chip.label == scene.station.place(), .hot = chip.label == scene.hover});

    if (const auto& report = scene.station.report()) {
        const WeatherReading& reading = report->reading;
        const WeatherIcon icon{WeatherIcon::kind_of(reading.condition), reading.night()};
        draw_sky(canvas, layout.sky, icon.sky());
        if (layout.shows_picture())
            icon.draw(canvas, {layout.sky.left() + ICON_X, layout.sky.center().y});
        // The panels come before the texts, which would otherwise be painted over.
        for (int i = 0; i < WeatherLayout::TILE_COUNT; ++i)
            canvas.rrect(layout.tile(i), TILE_RADIUS, Theme::PANEL);
    } else {
        draw_sky(canvas, layout.sky, WeatherIcon{}.sky());
    }
    for (const PlacedText& text : content_texts(layout, scene))
        canvas.text(text.corner, text.text, text.color, text.font);
}

} // namespace

void draw(Canvas& canvas, const WeatherLayout& layout, const Scene& scene) {
    canvas.clear(Theme::WINDOW);
    draw_content(canvas, layout, scene);
    UI::scrollbar(canvas, layout.content, layout.scroll, layout.content.height(), layout.content_height);
    const PlacedText footer = footer_text(layout, scene.network);
    canvas.text(footer.corner, footer.text, footer.color, footer.font);
}

std::vector<PlacedText> content_texts(const WeatherLayout& layout, const Scene& scene) {
    std::vector<PlacedText> texts;
    // A report goes before any message, so asking about another place while one is shown brings up
    // no "Asking" text.
    if (const auto& report = scene.station.report()) {
        add_weather(texts, layout, *report, scene.station.place());
        add_tiles(texts, layout, *report);
    } else {
        // The lines own their words, so they may be moved out here, and they outlast the temporary
        // message they were wrapped from.
        for (auto& line : layout.message_lines(scene.station.message(scene.network)))
            texts.push_back({std::move(line.text), line.box.origin(), WeatherLayout::MESSAGE_FONT, Gfx::WHITE});
    }
    return texts;
}

PlacedText footer_text(const WeatherLayout& layout, const Network& network) {
    return {UI::ellipsis(footer(network), layout.footer.width(), Gfx::SMALL), layout.footer.origin(), Gfx::SMALL,
            Theme::FAINT};
}

} // namespace WeatherPainter
