#pragma once

#include <cstdint>
#include <string>

// The race's measurements as short texts. Digits are cut, never rounded.
namespace RaceText {

// "0.412 ms", "82.5 ms", "2.41 s".
std::string duration(int64_t micros);
// "7.4×", "788×".
std::string times_faster(int64_t slow, int64_t fast);

} // namespace RaceText
