/*
 * Turns the CMOS clock's registers into local dates, times and their texts. utc() gathers the
 * registers into one Reading, local() moves it by the user's offset and carries into the
 * neighbouring day, and the texts and fields are taken from local(), except second(), which reads
 * its own register. The offset and the two display choices are held in settings, in memory alone,
 * and nothing here writes to the chip.
 */
#include "lib/platform/clock.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/core.h>

#include "lib/base/numbers.h"
#include "lib/platform/cmos_rtc.h"

namespace Clock {
namespace {

// Indexed by month - 1. February has its common length here, and days_in() makes the leap year's
// exception.
constexpr int MONTH_DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The year register counts within a century, so 26 becomes 2026.
constexpr int CENTURY = 2000;
constexpr int MOST_READINGS = 8;

struct {
    int offset = 0;
    bool twelve_hour = false;
    bool show_seconds = false;
} settings;

Reading read_registers() {
    return {{CENTURY + cmos(CmosRtc::YEAR), cmos(CmosRtc::MONTH), cmos(CmosRtc::DAY)},
            cmos(CmosRtc::HOURS),
            cmos(CmosRtc::MINUTES),
            cmos(CmosRtc::SECONDS)};
}

bool in_calendar(int month) {
    return month >= 1 && month <= 12;
}

std::string date_text(Date date) {
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::string time_text(const Reading& time) {
    return fmt::format("{:02}:{:02}:{:02}", time.hour, time.minute, time.second);
}

} // namespace

int offset() {
    return settings.offset;
}

void set_offset(int64_t minutes) {
    // Clamping in 64 bits before narrowing makes a huge value stop at a limit instead of wrapping:
    // 100000 becomes 840.
    settings.offset = static_cast<int>(std::clamp<int64_t>(minutes, MIN_OFFSET, MAX_OFFSET));
}

bool twelve_hour() {
    return settings.twelve_hour;
}

void set_twelve_hour(bool enabled) {
    settings.twelve_hour = enabled;
}

bool show_seconds() {
    return settings.show_seconds;
}

void set_show_seconds(bool enabled) {
    settings.show_seconds = enabled;
}

int cmos(uint8_t index) {
    return CmosRtc::read(index);
}

// The chip goes on counting between two registers, so 10:59 turning into 11:00 can read as 10:00. Two equal readings
// in a row had no such turn in them.
Reading utc() {
    Reading reading = read_registers();
    // The exchange stores the newer reading and returns the older, so the two are compared after
    // the swap. The loop is bounded, and the last reading taken is the one returned.
    for (int readings = 1; readings < MOST_READINGS; ++readings)
        if (std::exchange(reading, read_registers()) == reading)
            break;
    return reading;
}

Reading local() {
    const Reading universal = utc();
    // Lies between -720 and 1439 + 840 = 2279, so one step to a neighbouring day is enough. At
    // +330, 23:30 gives 1410 + 330 = 1740, which is 05:00 on the next day.
    const int shifted = universal.minute_of_day() + settings.offset;
    Date date = universal.date;
    // Without a chip the month reads 0. Such a date is left as it is, though the time still
    // shifts.
    if (in_calendar(date.month) && shifted < 0)
        date = day_before(date);
    else if (in_calendar(date.month) && shifted >= MINUTES_PER_DAY)
        date = day_after(date);
    // Brings a negative sum back into the day: 00:30 at -90 is -60, then 1380, which is 23:00 on
    // the day before. The seconds need no change, as the offset is in whole minutes.
    const int minutes = floor_mod(shifted, MINUTES_PER_DAY);
    return {date, minutes / 60, minutes % 60, universal.second};
}

int minute_of_day() {
    return local().minute_of_day();
}

int hour() {
    return local().hour;
}

int minute() {
    return local().minute;
}

int second() {
    // A single register has no partner to disagree with, and whole-minute offsets leave the
    // seconds alone, so this needs no full reading.
    return cmos(CmosRtc::SECONDS);
}

Date date() {
    return local().date;
}

int year() {
    return date().year;
}

int month() {
    return date().month;
}

int day() {
    return date().day;
}

bool leap(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int days_in(int year, int month) {
    if (!in_calendar(month))
        return 31;
    return month == 2 && leap(year) ? 29 : MONTH_DAYS[month - 1];
}

Date day_before(Date date) {
    if (date.day > 1)
        return {date.year, date.month, date.day - 1};
    if (date.month <= 1)
        return {date.year - 1, 12, 31};
    // The length comes from the month being entered: the day before 2028-03-01 is 2028-02-29.
    return {date.year, date.month - 1, days_in(date.year, date.month - 1)};
}

Date day_after(Date date) {
    if (date.day < days_in(date.year, date.month))
        return {date.year, date.month, date.day + 1};
    return date.month >= 12 ? Date{date.year + 1, 1, 1} : Date{date.year, date.month + 1, 1};
}

std::string date_label() {
    return date_text(date());
}

std::string hm() {
    const Reading time = local();
    return fmt::format("{:02}:{:02}", time.hour, time.minute);
}

std::string hms() {
    return time_text(local());
}

std::string now() {
    const Reading time = local();
    return date_text(time.date) + " " + time_text(time);
}

std::string label() {
    const Reading time = local();
    const std::string seconds = settings.show_seconds ? fmt::format(":{:02}", time.second) : "";
    if (!settings.twelve_hour)
        return fmt::format("{:02}:{:02}{}", time.hour, time.minute, seconds);
    // Maps 0 to 23 onto 12, 1, ... 11 twice: 0 gives 11 % 12 + 1 = 12, and 15 gives 26 % 12 + 1 =
    // 3.
    return fmt::format("{}:{:02}{} {}", (time.hour + 11) % 12 + 1, time.minute, seconds, time.hour < 12 ? "AM" : "PM");
}

std::string zone_name() {
    // The sign is printed apart from the digits, because -90 / 60 and -90 % 60 would each bring a
    // minus of their own. An offset of -90 shows as UTC-01:30.
    const int minutes = std::abs(settings.offset);
    return fmt::format("UTC{}{:02}:{:02}", settings.offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

} // namespace Clock
