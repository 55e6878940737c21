#include "apps/clock/time_view.h"

#include <fmt/core.h>

#include "apps/clock/month_calendar.h"
#include "lib/ui/ui.h"

namespace {

constexpr int FACE_SIZE = ClockFace::FULL_SIZE, MIN_FACE_SIZE = 120;
constexpr int FACE_GAP = 32, SIDE_BY_SIDE_W = FACE_SIZE + FACE_GAP + MonthCalendar::WIDTH;
// What the time and the date take below the dial.
constexpr int STACKED_TEXT_H = 76;

bool side_by_side(Size client) {
    return client.width - 2 * ClockView::MARGIN >= SIDE_BY_SIDE_W &&
           client.height - ClockView::CONTENT_TOP - ClockView::MARGIN >= FACE_SIZE;
}

int stacked_face_size(Size client) {
    return std::min(
        {client.width - 2 * ClockView::MARGIN, client.height - ClockView::CONTENT_TOP - STACKED_TEXT_H, FACE_SIZE});
}

std::string time_text(const Clock::Reading& now) {
    return fmt::format("{:02}:{:02}:{:02}", now.hour, now.minute, now.second);
}

} // namespace

void TimeView::draw(Canvas& canvas) {
    if (side_by_side(canvas.size()))
        draw_side_by_side(canvas, Clock::local());
    else if (stacked_face_size(canvas.size()) >= MIN_FACE_SIZE)
        draw_stacked(canvas, Clock::local());
}

// A window too small for the dial shows the time in figures alone.
std::vector<ClockView::Piece> TimeView::pieces(Size client) {
    if (side_by_side(client) || stacked_face_size(client) >= MIN_FACE_SIZE)
        return {};
    return {{Piece::Kind::FIGURES, CONTENT_TOP, 0, time_text(Clock::local())}};
}

void TimeView::draw_side_by_side(Canvas& canvas, const Clock::Reading& now) {
    const int face_left = (canvas.w() - SIDE_BY_SIDE_W) / 2;
    face_.draw(canvas, {face_left, CONTENT_TOP}, FACE_SIZE, now);

    const int left = face_left + FACE_SIZE + FACE_GAP, top = CONTENT_TOP - 4;
    int x = canvas.text(left, top, fmt::format("{:02}:{:02}", now.hour, now.minute), Theme::TEXT, Gfx::HUGE);
    x = canvas.text(x + 4, top + 26, fmt::format("{:02}", now.second), Theme::DIM, Gfx::TITLE);
    canvas.text(x + 8, top + 34, zone_label(), Theme::FAINT, Gfx::SMALL);
    canvas.text(left, top + 76, MonthCalendar::date_text(now.date), Theme::DIM);
    MonthCalendar::draw(canvas, {left, CONTENT_TOP + 104}, now.date);
}

void TimeView::draw_stacked(Canvas& canvas, const Clock::Reading& now) {
    const int size = stacked_face_size(canvas.size());
    face_.draw(canvas, {(canvas.w() - size) / 2, CONTENT_TOP}, size, now);

    const int top = CONTENT_TOP + size + 4;
    canvas.text_center(0, top, canvas.w(), 30, time_text(now) + " " + zone_label(), Theme::TEXT, Gfx::TITLE);
    draw_caption(canvas, top + 32, UI::ellipsis(MonthCalendar::date_text(now.date), canvas.w() - 2 * MARGIN));
}
