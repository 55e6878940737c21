#include "apps/clock/stopwatch_view.h"

#include <fmt/core.h>

#include "lib/ui/ui.h"

namespace {

constexpr Ticks TICKS_PER_REDRAW = 5;
constexpr int LIST_W = 360, MIN_LIST_H = 44, LAP_H = 26, PADDING = 16;
// Where the lap's own time begins and ends. A narrow list leaves the total out rather than run the two together.
constexpr int LENGTH_LEFT = 100, LENGTH_RIGHT = 190;

using Text = ClockView::Text;

void add_lap(std::vector<Text>& texts, Rect row, const Stopwatch::Lap& lap) {
    texts.push_back(Text::at(row.origin().moved(PADDING, 0), fmt::format("Lap {}", lap.number), Gfx::UI, Theme::DIM));
    texts.push_back(Text::at(row.origin().moved(LENGTH_LEFT, 0), Stopwatch::text(lap.length), Gfx::MONO, Theme::TEXT));
    const std::string total = Stopwatch::text(lap.total);
    const int total_w = Canvas::text_w(total, Gfx::MONO);
    if (row.width() - PADDING - total_w > LENGTH_RIGHT)
        texts.push_back(Text::at({row.right() - PADDING - total_w, row.top()}, total, Gfx::MONO, Theme::FAINT));
}

// The newest laps first, as many as the list holds.
std::vector<Text> lap_texts(Rect list, const std::vector<Stopwatch::Lap>& laps) {
    if (list.height() < MIN_LIST_H)
        return {};
    if (laps.empty())
        return {{"Laps appear here", list.top_strip(MIN_LIST_H), Gfx::UI, Theme::FAINT}};
    std::vector<Text> texts;
    const Rect rows = list.inset(0, 10, 0, 0);
    for (int row = 0; row < std::min(count_of(laps), rows.height() / LAP_H); ++row)
        add_lap(texts, rows.top_strip(LAP_H).moved(0, row * LAP_H), laps[row]);
    return texts;
}

std::string newest_lap(const Stopwatch::Lap& lap) {
    return fmt::format("Lap {}  {}", lap.number, Stopwatch::text(lap.length));
}

Rect lap_list(Size client) {
    const Rect room = Rect::of(client).inset(ClockView::MARGIN, ClockView::CONTENT_TOP + 8 + 152, ClockView::MARGIN,
                                             ClockView::MARGIN);
    return room.centered({std::min(room.width(), LIST_W), room.height()});
}

} // namespace

// A window too low for the newest lap under the figures, but wide enough, shows it right of the buttons.
std::optional<Text> StopwatchView::lap_beside(Size client) {
    const std::vector<Stopwatch::Lap> laps = stopwatch_.lap_rows(stopwatch_.ticks());
    if (laps.size() < 2 || lap_list(client).height() >= MIN_LIST_H)
        return std::nullopt;
    const Layout shown = layout(client);
    const std::string text = newest_lap(laps[1]);
    if (shown.rows.empty() || std::ranges::any_of(shown.texts, [&](const Text& each) { return each.text == text; }))
        return std::nullopt;
    const Rect buttons = shown.rows.back().grid(client).bounds();
    const Rect room = Rect::between(buttons.right() + PADDING, buttons.top(), client.width - MARGIN, buttons.bottom());
    if (room.width() < Canvas::text_w(text))
        return std::nullopt;
    return Text{text, room.with_width(Canvas::text_w(text)), Gfx::UI, Theme::DIM};
}

void StopwatchView::draw(Canvas& canvas) {
    const Rect list = lap_list(canvas.size());
    if (list.height() >= MIN_LIST_H)
        canvas.rrect(list, 10, Theme::PANEL);
    std::vector<Text> texts = lap_texts(list, stopwatch_.lap_rows(stopwatch_.ticks()));
    if (const auto beside = lap_beside(canvas.size()))
        texts.push_back(*beside);
    for (const Text& text : texts)
        canvas.text_center(text.box, text.text, text.color, text.font);
}

std::vector<App::LayoutBox> StopwatchView::text_boxes(Size client) {
    using enum App::LayoutBox::Kind;
    const Rect list = lap_list(client);
    if (list.height() < MIN_LIST_H) {
        if (const auto beside = lap_beside(client))
            return {beside->layout_box()};
        return {};
    }
    std::vector<App::LayoutBox> boxes{{BAND, "laps", list}};
    for (const Text& text : lap_texts(list, stopwatch_.lap_rows(stopwatch_.ticks())))
        boxes.push_back(text.layout_box());
    return boxes;
}

// A low window gives the figures the smaller font, then the newest lap under them, before it gives up the buttons: a
// lap that took the place of Lap and Stop would leave them out of reach.
std::vector<ClockView::Piece> StopwatchView::pieces(Size client) {
    using enum Piece::Kind;
    const Button lap{"Lap", [this] { stopwatch_.take_lap(); }, PLAIN, "l"};
    const Button reset{"Reset", [this] { stopwatch_.reset(); }, PLAIN, "r"};
    const char* start = stopwatch_.ticks() == 0 ? "Start" : "Resume";
    const Button start_or_stop{stopwatch_.running() ? "Stop" : start, [this] { toggle(); }, PRIMARY, "enter"};
    const ButtonRow buttons{0, BUTTON_W, {stopwatch_.running() ? lap : reset, start_or_stop}};
    std::vector<Piece> pieces{{FIGURES, FIGURES_TOP, 0, Stopwatch::text(stopwatch_.ticks())},
                              {ROW, FIGURES_TOP + 92, 2, "", buttons}};
    // The first row is the lap that runs, the second the one that Lap ended last.
    const std::vector<Stopwatch::Lap> laps = stopwatch_.lap_rows(stopwatch_.ticks());
    if (laps.size() > 1 && lap_list(client).height() < MIN_LIST_H)
        pieces.insert(pieces.begin() + 1, {CAPTION, FIGURES_TOP + 70, 1, newest_lap(laps[1])});
    return pieces;
}

std::optional<int64_t> StopwatchView::look() {
    return stopwatch_.ticks() / TICKS_PER_REDRAW;
}
