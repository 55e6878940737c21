#include "lib/net/unix_time.h"

#include <fmt/core.h>

namespace UnixTime {
namespace {

constexpr int FIRST_YEAR = 1970, SECONDS_PER_DAY = 86400;

int days_in_year(int year) {
    return Clock::leap(year) ? 366 : 365;
}

} // namespace

int64_t from_utc(const Clock::Reading& utc) {
    int64_t days = utc.date.day - 1;
    for (int year = FIRST_YEAR; year < utc.date.year; ++year)
        days += days_in_year(year);
    for (int month = 1; month < utc.date.month; ++month)
        days += Clock::days_in(utc.date.year, month);
    return days * SECONDS_PER_DAY + utc.minute_of_day() * 60 + utc.second;
}

int64_t of_hardware_clock() {
    return from_utc(Clock::utc());
}

std::string text(uint32_t seconds) {
    const int time = seconds % SECONDS_PER_DAY;
    int days = seconds / SECONDS_PER_DAY, year = FIRST_YEAR, month = 1;
    for (; days >= days_in_year(year); ++year)
        days -= days_in_year(year);
    for (; days >= Clock::days_in(year, month); ++month)
        days -= Clock::days_in(year, month);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, days + 1, time / 3600, time / 60 % 60,
                       time % 60);
}

} // namespace UnixTime
