#pragma once

#include <cstdint>
#include <string>

// The wall clock: the CMOS clock, taken to run on UTC, moved by the user's offset, and the texts that show it.
namespace Clock {

constexpr int MINUTES_PER_DAY = 1440, MIN_OFFSET = -720, MAX_OFFSET = 840;

struct Date {
    int year, month, day;

    bool operator==(const Date&) const = default;
};

// A date and time of day that belong together: no rollover fell between them.
struct Reading {
    Date date;
    int hour, minute, second;

    int minute_of_day() const { return hour * 60 + minute; }
    bool operator==(const Reading&) const = default;
};

// Local time minus UTC, in minutes.
int offset();
void set_offset(int64_t minutes);
bool twelve_hour();
void set_twelve_hour(bool enabled);
bool show_seconds();
void set_show_seconds(bool enabled);

int cmos(uint8_t index);
Reading utc();
Reading local();

// Each takes a reading of its own. To use two fields together, take one with local().
int minute_of_day();
int hour();
int minute();
int second();
Date date();
int year();
int month();
int day();

bool leap(int year);
// 31 for a month outside the calendar, which is what a machine without a clock chip reads.
int days_in(int year, int month);
Date day_before(Date date);
Date day_after(Date date);

std::string date_label(); // 2026-12-12
std::string hm();         // 15:07
std::string hms();        // 15:07:09
std::string now();        // 2026-12-12 15:07:09
std::string label();      // 15:07, 15:07:09, 3:07 PM or 3:07:09 PM
std::string zone_name();  // UTC+05:30

} // namespace Clock
