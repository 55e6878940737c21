/*
 * Joins a field for the place, a scrolled layout and a station that gets the report. Enter, F5,
 * the button and the chips end in ask(), which hands the field's text to the station; tick() later
 * picks up the answer and has the window redrawn. The layout is worked out anew from window size,
 * scroll and report, for drawing as for hit tests.
 */
#include "apps/weather/weather.h"

#include <utility>

#include "apps/weather/weather_painter.h"
#include "lib/net/network.h"
#include "lib/system/velmar.h"

// The first place is selected whole, so that typing replaces it.
Weather::Weather() : field_(std::string(WeatherStation::PLACES.front()), PLACE_LIMIT) {
    field_.select_all();
}

void Weather::draw(Canvas& canvas) {
    WeatherPainter::draw(canvas, layout(), {field_, station_, Velmar::net(), hover_});
}

namespace {

constexpr int SCROLL_STEP = 40;

} // namespace

void Weather::key(const KeyEvent& event) {
    if (event.key == Key::ENTER || event.key == Key::F5)
        ask();
    else if (event.key == Key::PAGE_UP || event.key == Key::PAGE_DOWN)
        scroll_by((event.key == Key::PAGE_UP ? -1 : 1) * (layout().content.height() - SCROLL_STEP));
    else if (field_.key(event))
        invalidate();
}

void Weather::mouse(const MouseEvent& event) {
    const std::string_view label = layout().label_at(event.position());
    // hover_ outlives the temporary layout, so labels must be views of text that lives on. The
    // exchange stores the new label and redraws just when it differs.
    if (event.is_wheel())
        scroll_by(event.wheel * SCROLL_STEP);
    else if (event.is_move() && std::exchange(hover_, label) != label)
        invalidate();
    else if (event.is_press() && !label.empty())
        press(label);
}

void Weather::tick() {
    if (asks_by_itself_ && Velmar::net().up()) {
        // Cleared before asking, so this happens once, whatever the station replies.
        asks_by_itself_ = false;
        ask();
        invalidate(); // Even with nothing to ask, the wait for an address is over.
    }
    if (station_.take_answer())
        invalidate();
}

void Weather::closed() {
    // Without this, a later tick could still start the first request.
    asks_by_itself_ = false;
    station_.cancel();
}

void Weather::ask() {
    if (station_.ask(Velmar::net(), field_.text()))
        invalidate();
}

void Weather::press(std::string_view label) {
    // A chip's label becomes the place; the button leaves the typed text alone.
    if (label != WeatherLayout::SHOW)
        field_.set_text(std::string(label));
    ask();
}

void Weather::scroll_by(int pixels) {
    // The scroll is read back from a layout built with the wished value, so any limit the layout
    // sets also holds for what is stored.
    scroll_ = WeatherLayout(client_size(), scroll_ + pixels, tiles()).scroll;
    invalidate();
}

WeatherLayout::Tiles Weather::tiles() const {
    return station_.report() ? WeatherLayout::Tiles::SHOWN : WeatherLayout::Tiles::NONE;
}

std::vector<App::LayoutBox> Weather::layout_boxes() const {
    using enum LayoutBox::Kind;
    const WeatherLayout layout = this->layout();
    // Cuts a box to the part that the scroll leaves in view.
    const auto shown = [&](Rect rect) { return rect.intersection(layout.content); };
    std::vector<LayoutBox> boxes{{CONTROL, "place", shown(layout.field)},
                                 {.kind = CONTROL, .name = "Show", .rect = shown(layout.button), .text = "Show"},
                                 {BAND, "sky", shown(layout.sky)}};
    for (const Chip& chip : layout.chips)
        boxes.push_back({.kind = CONTROL,
                         .name = std::string(chip.label),
                         .rect = shown(chip.box),
                         .text = std::string(chip.label)});
    if (station_.report())
        for (int index = 0; index < WeatherLayout::TILE_COUNT; ++index)
            boxes.push_back({BAND, "tile", shown(layout.tile(index))});
    const WeatherPainter::Scene scene{field_, station_, Velmar::net(), hover_};
    // What the scroll has partly moved out of view is not checked.
    for (const auto& text : WeatherPainter::content_texts(layout, scene))
        if (layout.content.contains(text.box()))
            boxes.push_back(
                {.kind = TEXT, .name = text.text, .rect = text.box(), .text = text.text, .font = text.font});
    const auto footer = WeatherPainter::footer_text(layout, Velmar::net());
    boxes.push_back({.kind = TEXT, .name = "footer", .rect = footer.box(), .text = footer.text, .font = footer.font});
    return boxes;
}

// A chip is a place of the list: any place can be typed in the field as well, so one chip shown is enough.
std::vector<App::Function> Weather::functions() const {
    Function listed{"a place of the list"};
    for (const std::string_view place : WeatherStation::PLACES)
        listed.controls.emplace_back(place);
    // These names must match the controls in layout_boxes().
    return {{"type a place", {"place"}}, {"show the weather there", {"Show"}, "enter"}, std::move(listed)};
}
