/*
 * Works out weekdays by arithmetic and draws one month as a title, a row of weekday heads and a
 * grid of days. The sum in weekday() counts from Sunday but the grid from Monday, so both drawing
 * helpers shift by one. Nothing is kept between calls.
 */
#include "apps/clock/month_calendar.h"

#include <fmt/core.h>

#include "lib/gfx/theme.h"
#include "lib/ui/cell_grid.h"

namespace MonthCalendar {
namespace {

struct Month {
    std::string_view name;
    // How far it shifts the weekdays, in a year that is counted from March.
    int offset;
};

constexpr Month MONTHS[] = {
    {"January", 0}, {"February", 3}, {"March", 2},     {"April", 5},   {"May", 0},      {"June", 3},
    {"July", 5},    {"August", 1},   {"September", 4}, {"October", 6}, {"November", 2}, {"December", 4},
};
constexpr std::string_view WEEKDAYS[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr int SATURDAY_COLUMN = 5, TODAY_RADIUS = 13;

// A machine without a clock chip reads a month outside the calendar.
const Month& month_of(Clock::Date date) {
    // Month 0 wraps to December instead of indexing before the table.
    return MONTHS[floor_mod(date.month - 1, count_of(MONTHS))];
}

void draw_weekdays(Canvas& canvas, Point corner) {
    const CellGrid heads{.origin = corner, .cell = {CELL.width, 18}, .columns = DAYS_PER_WEEK};
    for (int column = 0; column < DAYS_PER_WEEK; ++column)
        canvas.text_center(heads.rect(column), WEEKDAYS[(column + 1) % DAYS_PER_WEEK].substr(0, 2), Theme::FAINT,
                           Gfx::SMALL);
}

void draw_days(Canvas& canvas, Point corner, Clock::Date today) {
    const CellGrid cells{.origin = corner, .cell = CELL, .columns = DAYS_PER_WEEK};
    // A month that begins on a Sunday gives 0 - 1, which wraps to 6, the last column.
    int cell = floor_mod(weekday({today.year, today.month, 1}) - 1, DAYS_PER_WEEK);
    for (int day = 1; day <= Clock::days_in(today.year, today.month); ++day, ++cell) {
        const Rect box = cells.rect(cell);
        if (day == today.day) {
            canvas.circle(box.center(), TODAY_RADIUS, Theme::accent());
            canvas.text_center(box, std::to_string(day), Gfx::WHITE, Gfx::BOLD);
        } else {
            const bool weekend = cell % DAYS_PER_WEEK >= SATURDAY_COLUMN;
            canvas.text_center(box, std::to_string(day), weekend ? Theme::DIM : Theme::TEXT);
        }
    }
}

} // namespace

// Sakamoto's method.
int weekday(Clock::Date date) {
    // January and February count with the year before, so a leap day shifts only the dates after
    // it. 5 January 2026 gives 2025 + 506 - 20 + 5 + 0 + 5 = 2521, which leaves 1, Monday.
    const int year = date.month < 3 ? date.year - 1 : date.year;
    return floor_mod(year + year / 4 - year / 100 + year / 400 + month_of(date).offset + date.day, DAYS_PER_WEEK);
}

std::string date_text(Clock::Date date) {
    return fmt::format("{}, {} {} {}", WEEKDAYS[weekday(date)], date.day, month_of(date).name, date.year);
}

void draw(Canvas& canvas, Point corner, Clock::Date today) {
    canvas.text(corner.moved(4, 0), fmt::format("{} {}", month_of(today).name, today.year), Theme::TEXT, Gfx::BOLD);
    draw_weekdays(canvas, corner.moved(0, 28));
    // The time view's calendar height repeats this 50 and adds six rows: 31 days from a Sunday end
    // in cell 36, on the sixth.
    draw_days(canvas, corner.moved(0, 50), today);
}

} // namespace MonthCalendar
