#pragma once

#include <string>

#include "lib/gfx/canvas.h"
#include "lib/platform/clock.h"

// The days of a Gregorian month, in weeks that begin on Monday.
namespace MonthCalendar {

constexpr Size CELL{38, 28};
constexpr int DAYS_PER_WEEK = 7, WIDTH = DAYS_PER_WEEK * CELL.width;

// 0 is Sunday.
int weekday(Clock::Date date);
// "Monday, 5 January 2026"
std::string date_text(Clock::Date date);

// The month of that day, with the day marked.
void draw(Canvas& canvas, Point corner, Clock::Date today);

} // namespace MonthCalendar
