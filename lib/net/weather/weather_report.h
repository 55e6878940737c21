#pragma once

#include <string>
#include <string_view>

#include "lib/net/weather/weather_host.h"

// How to ask the public weather service over plain HTTP. It sends a format back with its codes filled in for a place.
namespace WeatherReport {

// A build setting.
constexpr std::string_view HOST = WEATHER_HOST;

std::string address(std::string_view place, std::string_view format);
// The filled-in format, whether it came alone or inside a web page.
std::string line(std::string_view body);

} // namespace WeatherReport
