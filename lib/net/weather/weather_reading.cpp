#include "lib/net/weather/weather_reading.h"

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/net/weather/weather_report.h"

namespace {

constexpr size_t FIELDS = 10;
// Far more than a window shows, so that no answer can make drawing slow.
constexpr int LONGEST_FIELD = 200;

int64_t minutes(std::string_view time) {
    return 60 * Text::to_i(Utf8::slice(time, 0, 2)) + Text::to_i(Utf8::slice(time, 3, 2));
}

} // namespace

std::optional<WeatherReading> WeatherReading::parse(std::string_view body) {
    const auto fields = Text::split(WeatherReport::line(body), "|");
    if (fields.size() < FIELDS)
        return std::nullopt;
    const auto at = [&](int index) { return std::string(Utf8::first(Text::strip(fields[index]), LONGEST_FIELD)); };
    return WeatherReading{at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9)};
}

// In a northern summer the sun sets after midnight, earlier on the clock than it rises.
bool WeatherReading::night() const {
    const int64_t now = minutes(time_there), rises = minutes(sunrise), sets = minutes(sunset);
    return sets < rises ? now >= sets && now < rises : now < rises || now >= sets;
}
