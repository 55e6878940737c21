/*
 * Formats with integer division alone, which cuts the digits, and gives fewer decimals as the
 * milliseconds grow.
 */
#include "apps/race/race_text.h"

#include <algorithm>

#include <fmt/core.h>

std::string RaceText::duration(int64_t micros) {
    const int64_t millis = micros / 1000, rest = micros % 1000;
    // 2417 ms gives 2 and 417 / 10 = 41, so "2.41 s".
    if (millis >= 1000)
        return fmt::format("{}.{:02} s", millis / 1000, millis % 1000 / 10);
    if (millis >= 100)
        return fmt::format("{} ms", millis);
    if (millis >= 10)
        return fmt::format("{}.{} ms", millis, rest / 100);
    if (millis >= 1)
        return fmt::format("{}.{:02} ms", millis, rest / 10);
    return fmt::format("0.{:03} ms", rest);
}

std::string RaceText::times_faster(int64_t slow, int64_t fast) {
    // A fast time of 0 counts as 1, which avoids dividing by zero.
    const int64_t tenths = slow * 10 / std::max<int64_t>(fast, 1);
    return tenths >= 1000 ? fmt::format("{}×", tenths / 10) : fmt::format("{}.{}×", tenths / 10, tenths % 10);
}
