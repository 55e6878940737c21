#include "apps/clock/stopwatch_view.h"

#include <fmt/core.h>

#include "lib/ui/ui.h"

namespace {

constexpr Ticks TICKS_PER_REDRAW = 5;
constexpr int LIST_W = 360, MIN_LIST_H = 44, LAP_H = 26, PADDING = 16;
// Where the lap's own time begins and ends. A narrow list leaves the total out rather than run the two together.
constexpr int LENGTH_LEFT = 100, LENGTH_RIGHT = 190;

void draw_lap(Canvas& canvas, Rect row, const Stopwatch::Lap& lap) {
    canvas.text(row.origin().moved(PADDING, 0), fmt::format("Lap {}", lap.number), Theme::DIM);
    canvas.text(row.origin().moved(LENGTH_LEFT, 0), Stopwatch::text(lap.length), Theme::TEXT, Gfx::MONO);
    const std::string total = Stopwatch::text(lap.total);
    if (row.width() - PADDING - Canvas::text_w(total, Gfx::MONO) > LENGTH_RIGHT)
        UI::text_right(canvas, {row.right() - PADDING, row.top()}, total, Theme::FAINT, Gfx::MONO);
}

void draw_laps(Canvas& canvas, Rect list, const std::vector<Stopwatch::Lap>& laps) {
    if (list.height() < MIN_LIST_H)
        return;
    canvas.rrect(list, 10, Theme::PANEL);
    if (laps.empty())
        canvas.text_center(list.top_strip(MIN_LIST_H), "Laps appear here", Theme::FAINT);
    const Rect rows = list.inset(0, 10, 0, 0);
    for (int row = 0; row < std::min(count_of(laps), rows.height() / LAP_H); ++row)
        draw_lap(canvas, rows.top_strip(LAP_H).moved(0, row * LAP_H), laps[row]);
}

} // namespace

void StopwatchView::draw(Canvas& canvas) {
    const Ticks elapsed = stopwatch_.ticks();
    const Rect room = canvas.bounds().inset(MARGIN, FIGURES_TOP + 152, MARGIN, MARGIN);
    draw_laps(canvas, room.centered({std::min(room.width(), LIST_W), room.height()}), stopwatch_.lap_rows(elapsed));
}

// A low window gives the figures the smaller font before it gives up the buttons.
std::vector<ClockView::Piece> StopwatchView::pieces(Size) {
    using enum Piece::Kind;
    const Button lap{"Lap", [this] { stopwatch_.take_lap(); }}, reset{"Reset", [this] { stopwatch_.reset(); }};
    const char* start = stopwatch_.ticks() == 0 ? "Start" : "Resume";
    const Button start_or_stop{stopwatch_.running() ? "Stop" : start, [this] { toggle(); }, PRIMARY};
    const ButtonRow buttons{0, BUTTON_W, {stopwatch_.running() ? lap : reset, start_or_stop}};
    return {{FIGURES, FIGURES_TOP, 0, Stopwatch::text(stopwatch_.ticks())}, {ROW, FIGURES_TOP + 92, 1, "", buttons}};
}

std::optional<int64_t> StopwatchView::look() {
    return stopwatch_.ticks() / TICKS_PER_REDRAW;
}
