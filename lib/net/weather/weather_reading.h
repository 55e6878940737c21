#pragma once

#include <optional>
#include <string>
#include <string_view>

// The weather at one place, in the service's own words and units.
struct WeatherReading {
    // What to ask the service for: the place's name, then the fields below in their order.
    static constexpr std::string_view FORMAT = "%l|%C|%t|%f|%h|%w|%P|%S|%s|%T";

    std::string condition, temperature, feels_like, humidity, wind, pressure;
    std::string sunrise, sunset, time_there; // "06:30", and perhaps more

    // From the body of the service's answer; nothing if fields are missing.
    static std::optional<WeatherReading> parse(std::string_view body);

    bool night() const;
};
