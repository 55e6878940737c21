/*
 * Paints the race window in two layers. draw_setting() clears the canvas and paints what changes
 * seldom: buttons, lane headings, source and hint. draw_race() goes over the lanes and the result
 * strip in each draw, so its parts wipe or cover their own area first. After draw_setting() it has
 * to follow in the same draw, as the clearing takes the lanes away too. The static helpers for
 * captions, labels and stats also serve Race::layout_boxes().
 */
#include "apps/race/race_painter.h"

#include <fmt/core.h>

#include "apps/race/race_text.h"
#include "lib/base/text.h"
#include "lib/ui/editing/draw_tokens.h"
#include "lib/ui/editing/ruby_highlighter.h"
#include "lib/ui/ui.h"

using RaceScenes::HEIGHT, RaceScenes::WIDTH;

namespace {

constexpr int PANEL_RADIUS = 10, BAR_RADIUS = 3;
constexpr int BAR_LABEL_W = 190, SHORTEST_TRACK = 40, SHORTEST_BAR = 2;
constexpr std::string_view SOURCE_HEADING =
    "{}: the interpreter runs this text; the same steps are compiled into the kernel";

} // namespace

void RacePainter::draw_setting(std::optional<RaceButton> hot, std::span<const std::string> source_lines, int scroll) {
    canvas_.clear(Theme::WINDOW);
    for (const auto& [button, box] : layout_.buttons())
        canvas_.button(box, UI::ellipsis(caption(button, heat_), box.width() - 8),
                       {.hot = button == hot, .primary = ordinal(button) == ordinal(heat_.kind())});
    draw_label(Side::COMPILED, COMPILED_COLOR);
    draw_label(Side::INTERPRETED, INTERPRETED_COLOR);
    if (layout_.source_shown())
        draw_source(source_lines, scroll);
    if (const Rect hint = layout_.hint(); !hint.empty())
        UI::text_fit(canvas_, hint.origin().moved(0, 2), HINT, hint.width(), Theme::FAINT, Gfx::SMALL);
}

void RacePainter::draw_race() {
    draw_lane(Side::COMPILED);
    draw_lane(Side::INTERPRETED);
    draw_result();
}

std::string_view RacePainter::caption(RaceButton button, const RaceHeat& heat) {
    switch (button) {
    case RaceButton::PAUSE: return heat.paused() ? "Resume" : "Pause";
    case RaceButton::RESTART: return "Restart";
    default: return RaceScenes::entry(static_cast<RaceScenes::Kind>(button)).name;
    }
}

std::string RacePainter::label_text(const RaceLane& lane, Rect label) {
    return UI::ellipsis(lane.label(), label_box(label).width(), Gfx::BOLD);
}

void RacePainter::draw_label(Side side, Color color) {
    const Rect area = layout_.label(side);
    canvas_.circle(area.origin().moved(6, 10), 5, color);
    canvas_.text(label_box(area).origin(), label_text(lane(side), area), Theme::TEXT, Gfx::BOLD);
}

void RacePainter::draw_source(std::span<const std::string> lines, int scroll) {
    const Rect pane = layout_.source();
    const int rows = layout_.source_rows();
    canvas_.rrect(pane, PANEL_RADIUS, Theme::FIELD);
    UI::scrollbar(canvas_, pane.inset(4, 6).right_strip(6), scroll, rows, count_of(lines));

    // The scrollbar starts 10 pixels from the right edge and the text stops at 14, so a long line
    // can't run under it.
    const auto clip = canvas_.clipped(pane.inset(0, 0, 14, 0));
    canvas_.text(pane.origin().moved(12, 5), fmt::format(SOURCE_HEADING, heat_.scene().file_name), Theme::DIM,
                 Gfx::SMALL);
    // The first line's height is left to the heading by row + 1. The loop ends with the text,
    // which may be shorter than the pane.
    for (int row = 0; row < rows && scroll + row < count_of(lines); ++row)
        draw_tokens(canvas_, pane.origin().moved(12, 6 + (row + 1) * RaceLayout::SOURCE_LINE_H),
                    RubyHighlighter::tokens(lines[scroll + row]));
}

void RacePainter::draw_lane(Side side) {
    if (layout_.zoom() > 0) {
        if (RaceScenes::has_picture(heat_.kind()))
            draw_picture(lane(side), layout_.picture(side));
        else
            draw_count(lane(side), layout_.picture(side));
    }
    draw_stats(lane(side), layout_.stats(side));
}

// Straight into the canvas's pixels, as the layout keeps the area inside it. A row is widened once and then copied.
void RacePainter::draw_picture(const RaceLane& lane, Rect area) {
    const int zoom = layout_.zoom();
    const auto screen_row = [&](int y) { return canvas_.row(area.top() + y).subspan(area.left(), area.width()); };
    for (int y = 0; y < HEIGHT; ++y) {
        const std::span<Color> widened = screen_row(y * zoom);
        // fill_n answers the place behind what it filled, so out moves on by zoom pixels for each
        // colour.
        for (auto out = widened.begin(); const Color color : lane.frame().subspan(y * WIDTH, WIDTH))
            out = std::fill_n(out, zoom, color);
        // At zoom 3, scene row 5 becomes screen rows 15 to 17: 15 is widened, 16 and 17 are
        // copies.
        for (int copy = 1; copy < zoom; ++copy)
            std::ranges::copy(widened, screen_row(y * zoom + copy).begin());
    }
}

void RacePainter::draw_count(const RaceLane& lane, Rect area) {
    repaint_panel(area, PICTURE_BACK);
    const auto clip = canvas_.clipped(area);
    // The count comes from the last finished round, so it stays put while the next one is under
    // way.
    const std::string count = lane.last() ? std::to_string(lane.last()->solutions) : std::string(UI::ELLIPSIS);
    canvas_.text_center(area.inset(0, 0, 0, 40), count, Theme::TEXT, Gfx::HUGE);
    canvas_.text_center(area.moved(0, area.height() / 2 + 14).with_height(20), "ways to place nine queens", Theme::DIM,
                        Gfx::SMALL);

    const Rect track = area.inset(24, 22).bottom_strip(2 * BAR_RADIUS);
    canvas_.rrect(track, BAR_RADIUS, Theme::BORDER);
    // Below 6 pixels the bar would be narrower than its two rounded ends. On a track of 200, 3 of
    // 100 units give 6 and are drawn, 2 give 4 and are not.
    if (const int done_w = track.width() * lane.done() / lane.units(); done_w >= 2 * BAR_RADIUS)
        canvas_.rrect(track.with_width(done_w), BAR_RADIUS, Theme::accent());
}

std::vector<RacePainter::StatsLine> RacePainter::stats_lines(const RaceLane& lane, std::string_view round_name,
                                                             Rect band) {
    const Point corner = band.origin().moved(0, 6);
    if (lane.failed())
        return {{UI::ellipsis(lane.error(), band.width(), Gfx::SMALL), corner.moved(0, 4), Gfx::SMALL, Theme::ACCENT}};

    std::vector<StatsLine> lines;
    const std::string time = lane.last() ? RaceText::duration(lane.last()->micros) : std::string(UI::ELLIPSIS);
    // A figure that was cut would read as another one, so a lane too narrow for the time in large letters shows it in
    // small ones on the line of what follows it, and what follows it only when that fits whole.
    const Point small_corner = corner.moved(0, 9);
    int time_end = band.left();
    for (const auto& [font, place] : {std::pair{Gfx::TITLE, corner}, {Gfx::SMALL, small_corner}})
        if (Gfx::text_width(time, font) <= band.width()) {
            lines.push_back({time, place, font, Theme::TEXT});
            time_end = place.x + Gfx::text_width(time, font);
            break;
        }
    const std::string per = fmt::format("per {}", round_name);
    // With the band from 16 to 216 and a time that ends at 106, the text starts at 114 and is
    // shown if it is at most 102 wide.
    if (time_end + 8 + Gfx::text_width(per, Gfx::SMALL) <= band.right())
        lines.push_back({per, {time_end + 8, small_corner.y}, Gfx::SMALL, Theme::DIM});
    // Rounds count from 0 inside and from 1 on the screen. This line may be cut with an ellipsis,
    // unlike the time above it.
    const std::string progress =
        fmt::format("{} {}, {} of {} done", round_name, lane.round() + 1, lane.done(), lane.units());
    lines.push_back({UI::ellipsis(progress, band.width(), Gfx::SMALL), corner.moved(0, 28), Gfx::SMALL, Theme::FAINT});
    return lines;
}

void RacePainter::draw_stats(const RaceLane& lane, Rect band) {
    const auto clip = canvas_.clipped(band);
    // Without the fill new digits would land on the old ones, as a draw without draw_setting()
    // clears nothing here.
    canvas_.fill(band, Theme::WINDOW);
    for (const StatsLine& line : stats_lines(lane, heat_.scene().round_name, band))
        canvas_.text(line.place, line.text, line.color, line.font);
}

// Only rounds that did the same work are compared: a scene's rows differ too much in cost for a fair projection.
void RacePainter::draw_result() {
    const Rect strip = layout_.result();
    if (strip.empty())
        return;
    // Painted before the check for failure, so that an earlier comparison doesn't stay on the
    // screen.
    repaint_panel(strip, Theme::PANEL);
    if (heat_.interpreted().failed())
        return;

    // The strip's texts stop where its clip does, 8 pixels inside the panel.
    const auto clip = canvas_.clipped(strip.inset(0, 0, 8, 0));
    // The compiled time is looked up by the slow lane's round and may come from a later one, 120
    // rounds on, which did the same work. If there is none yet, the panel stays empty.
    if (const auto& slow = heat_.interpreted().last(); !slow)
        draw_first_round(strip);
    else if (const auto fast = heat_.compiled().time_of(slow->round))
        draw_comparison(strip, *slow, *fast);
}

// A strip that the window cuts short keeps the lines that it holds whole.
void RacePainter::draw_first_round(Rect strip) {
    const Rect area = strip.inset(14, 10);
    const RaceLane& slow = heat_.interpreted();
    std::string line = fmt::format("First {}: {} of {} {} interpreted in {}.", heat_.scene().round_name, slow.done(),
                                   slow.units(), heat_.scene().unit_name, RaceText::duration(slow.spent()));
    // Joins the line once the compiled lane has timed its first round; the warm-up leaves no time.
    if (const auto fast = heat_.compiled().time_of(0))
        line += fmt::format(" Compiled, all {} took {}.", slow.units(), RaceText::duration(*fast));
    canvas_.text(area.origin(), line, Theme::TEXT, Gfx::BOLD);
    if (strip.height() >= RaceLayout::RESULT_SECOND_LINE_H)
        canvas_.text(area.origin().moved(0, 28), "The comparison comes when the interpreter has finished it.",
                     Theme::DIM, Gfx::SMALL);
}

void RacePainter::draw_comparison(Rect strip, const RaceLane::Result& slow, int64_t fast) {
    const Rect area = strip.inset(14, 10);
    const std::string headline =
        fmt::format("{} {}: the compiled code was {} faster", Text::capitalize(heat_.scene().round_name),
                    slow.round + 1, RaceText::times_faster(slow.micros, fast));
    canvas_.text(area.origin(), headline, Theme::TEXT, Gfx::BOLD);

    const int track = area.width() - BAR_LABEL_W;
    // The clamp below needs a track at least SHORTEST_BAR long, which this check ensures.
    if (strip.height() < RaceLayout::RESULT_BARS_H || track < SHORTEST_TRACK)
        return;
    // The slow bar fills the track and this one is its share: a track of 400 with 5,000 against
    // 1,000,000 microseconds gives 2. Smaller shares are raised to 2, and a compiled time above
    // the interpreted one is capped at the track. The divisor is at least 1, because each counted
    // slice adds at least that.
    const int fast_w = std::clamp(saturate<int>(track * fast / slow.micros), SHORTEST_BAR, track);
    draw_bar(area.origin().moved(0, 26), "compiled", fast, fast_w, COMPILED_COLOR);
    draw_bar(area.origin().moved(0, 48), "interpreted", slow.micros, track, INTERPRETED_COLOR);
}

void RacePainter::draw_bar(Point place, std::string_view name, int64_t micros, int length, Color color) {
    canvas_.text(place, fmt::format("{}  {}", name, RaceText::duration(micros)), Theme::DIM, Gfx::SMALL);
    // The offset is fixed and not the label's width, so that both bars start at the same x and
    // their lengths compare.
    canvas_.rrect(Rect::at(place.moved(BAR_LABEL_W, 3), {length, 10}), BAR_RADIUS, color);
}

// Soft corners that were painted over themselves in every frame would turn hard.
void RacePainter::repaint_panel(Rect area, Color color) {
    // The rounded corners reach no further than PANEL_RADIUS into the panel, so two side strips of
    // that width are enough.
    canvas_.fill(area.left_strip(PANEL_RADIUS), Theme::WINDOW);
    canvas_.fill(area.right_strip(PANEL_RADIUS), Theme::WINDOW);
    canvas_.rrect(area, PANEL_RADIUS, color);
}
