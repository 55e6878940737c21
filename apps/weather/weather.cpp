#include "apps/weather/weather.h"

#include <utility>

#include "apps/weather/weather_painter.h"
#include "lib/net/network.h"
#include "lib/system/velmar.h"

Weather::Weather() : field_(std::string(WeatherStation::PLACES.front()), PLACE_LIMIT) {
    field_.select_all();
}

void Weather::draw(Canvas& canvas) {
    WeatherPainter::draw(canvas, layout(), {field_, station_, Velmar::net(), hover_});
}

void Weather::key(const KeyEvent& event) {
    if (event.key == Key::ENTER || event.key == Key::F5)
        ask();
    else if (field_.key(event))
        invalidate();
}

void Weather::mouse(const MouseEvent& event) {
    const std::string_view label = layout().label_at(event.position());
    if (event.is_move() && std::exchange(hover_, label) != label)
        invalidate();
    else if (event.is_press() && !label.empty())
        press(label);
}

void Weather::tick() {
    if (asks_by_itself_ && Velmar::net().up()) {
        asks_by_itself_ = false;
        ask();
        invalidate(); // Even with nothing to ask, the wait for an address is over.
    }
    if (station_.take_answer())
        invalidate();
}

void Weather::closed() {
    asks_by_itself_ = false;
    station_.cancel();
}

void Weather::ask() {
    if (station_.ask(Velmar::net(), field_.text()))
        invalidate();
}

void Weather::press(std::string_view label) {
    if (label != WeatherLayout::SHOW)
        field_.set_text(std::string(label));
    ask();
}
