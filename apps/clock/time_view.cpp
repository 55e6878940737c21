#include "apps/clock/time_view.h"

#include <fmt/core.h>

#include "apps/clock/month_calendar.h"
#include "lib/ui/ui.h"

namespace {

constexpr int FACE_SIZE = ClockFace::FULL_SIZE, MIN_FACE_SIZE = 120;
constexpr int FACE_GAP = 32, SIDE_BY_SIDE_W = FACE_SIZE + FACE_GAP + MonthCalendar::WIDTH;
// What the time and the date take below the dial.
constexpr int STACKED_TEXT_H = 76;
// Six weeks of days below the month's title and the names of the days.
constexpr int CALENDAR_H = 50 + 6 * MonthCalendar::CELL.height;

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
    const Clock::Reading now = Clock::local();
    const Size client = canvas.size();
    if (side_by_side(client)) {
        face_.draw(canvas, {(client.width - SIDE_BY_SIDE_W) / 2, CONTENT_TOP}, FACE_SIZE, now);
        MonthCalendar::draw(canvas, calendar(client).origin(), now.date);
    } else if (stacked_face_size(client) >= MIN_FACE_SIZE) {
        const int size = stacked_face_size(client);
        face_.draw(canvas, {(client.width - size) / 2, CONTENT_TOP}, size, now);
    }
    for (const Text& text : texts(client, now))
        canvas.text_center(text.box, text.text, text.color, text.font);
}

// A window too small for the dial shows the time in figures alone.
std::vector<ClockView::Piece> TimeView::pieces(Size client) {
    if (side_by_side(client) || stacked_face_size(client) >= MIN_FACE_SIZE)
        return {};
    return {{Piece::Kind::FIGURES, CONTENT_TOP, 0, time_text(Clock::local())}};
}

std::vector<App::LayoutBox> TimeView::text_boxes(Size client) {
    using enum App::LayoutBox::Kind;
    std::vector<App::LayoutBox> boxes;
    if (side_by_side(client)) {
        boxes.push_back(
            {BAND, "dial", Rect::at((client.width - SIDE_BY_SIDE_W) / 2, CONTENT_TOP, FACE_SIZE, FACE_SIZE)});
        boxes.push_back({BAND, "calendar", calendar(client)});
    } else if (const int size = stacked_face_size(client); size >= MIN_FACE_SIZE) {
        boxes.push_back({BAND, "dial", Rect::at((client.width - size) / 2, CONTENT_TOP, size, size)});
    }
    for (const Text& text : texts(client, Clock::local()))
        boxes.push_back(text.layout_box());
    return boxes;
}

Rect TimeView::calendar(Size client) {
    const int left = (client.width - SIDE_BY_SIDE_W) / 2 + FACE_SIZE + FACE_GAP;
    return Rect::at(left, CONTENT_TOP + 104, MonthCalendar::WIDTH, CALENDAR_H);
}

// Beside the dial, the time, its seconds and the zone stand side by side, each a text of its own; below the dial, the
// time and the zone share a line, which leaves out the zone where it is too narrow for both.
std::vector<ClockView::Text> TimeView::texts(Size client, const Clock::Reading& now) {
    const auto at = Text::at;
    if (side_by_side(client)) {
        const int left = (client.width - SIDE_BY_SIDE_W) / 2 + FACE_SIZE + FACE_GAP, top = CONTENT_TOP - 4;
        const Text time = at({left, top}, fmt::format("{:02}:{:02}", now.hour, now.minute), Gfx::HUGE, Theme::TEXT);
        const Text seconds =
            at({time.box.right() + 4, top + 26}, fmt::format("{:02}", now.second), Gfx::TITLE, Theme::DIM);
        return {time, seconds, at({seconds.box.right() + 8, top + 34}, zone_label(), Gfx::SMALL, Theme::FAINT),
                at({left, top + 76}, MonthCalendar::date_text(now.date), Gfx::UI, Theme::DIM)};
    }
    const int size = stacked_face_size(client);
    if (size < MIN_FACE_SIZE)
        return {};
    const int top = CONTENT_TOP + size + 4, room = client.width - 2 * MARGIN;
    std::string time = time_text(now) + " " + zone_label();
    if (Canvas::text_w(time, Gfx::TITLE) > room)
        time = time_text(now);
    return {{time, Rect::at(0, top, client.width, 30), Gfx::TITLE, Theme::TEXT},
            {UI::ellipsis(MonthCalendar::date_text(now.date), room), Rect::at(0, top + 32, client.width, 20), Gfx::UI,
             Theme::DIM}};
}
