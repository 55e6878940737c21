/*
 * Draws a graph in two layers: draw_panel puts the panel and its title on the backdrop, and draw
 * puts the newest figure and the curve on the canvas. The samples become points first, and the
 * shading, the grid and the line are then laid over each other in that order.
 */
#include "apps/system_monitor/monitor_graph.h"

#include <fmt/core.h>

#include "apps/system_monitor/monitor_layout.h"
#include "lib/ui/ui.h"

namespace MonitorGraph {
namespace {

constexpr int PADDING = MonitorLayout::PADDING, GRID_LINES = 4;

// Age counts down to 0 for the newest sample, which lands on the right edge. In a plot 238 wide
// the sample before it stands 238 / 119 = 2 pixels to the left. A full history reaches the left
// edge, and a shorter one leaves that side empty.
std::vector<Point> curve_points(Rect plot, const LoadHistory::Series& series) {
    std::vector<Point> points;
    int age = count_of(series);
    for (const int percent : series)
        points.push_back({plot.right() - --age * plot.width() / (LoadHistory::HISTORY - 1),
                          plot.bottom() - percent * plot.height() / 100});
    return points;
}

void shade_under(Canvas& canvas, Point from, Point to, int bottom, Color shade) {
    // The column at to.x is left to the next segment. Points with the same x give no columns, so
    // the division never meets a zero.
    for (int x = from.x; x < to.x; ++x) {
        const int top = from.y + floor_div((to.y - from.y) * (x - from.x), to.x - from.x);
        canvas.fill(Rect::between(x, top, x + 1, bottom), shade);
    }
}

void draw_grid(Canvas& canvas, Rect plot) {
    for (int line = 0; line <= GRID_LINES; ++line)
        canvas.fill(plot.top_strip(1).moved(0, plot.height() * line / GRID_LINES),
                    line < GRID_LINES ? Theme::BORDER : Theme::FAINT);
}

} // namespace

void draw_panel(Canvas& backdrop, Rect panel, std::string_view label) {
    backdrop.rrect(panel, MonitorLayout::RADIUS, Theme::PANEL);
    // The title leaves room for the figure on the right.
    const Rect title = MonitorLayout::graph_lines(panel).title;
    backdrop.text(title.origin(), UI::ellipsis(label, title.width(), Gfx::BOLD), Theme::TEXT, Gfx::BOLD);
}

void draw(Canvas& canvas, Rect panel, const LoadHistory::Series& series, Color color) {
    const auto clip = canvas.clipped(panel);
    const Rect figure = MonitorLayout::graph_lines(panel).figure;
    UI::text_right(canvas, {figure.right(), figure.top()}, series.empty() ? "—" : fmt::format("{}%", series.back()),
                   color, Gfx::BOLD);

    const Rect plot = panel.inset(PADDING, 40, PADDING, 14);
    if (plot.empty())
        return;
    const std::vector<Point> points = curve_points(plot, series);
    // Opaque, because blending all those pixels would cost more than the rest of the window.
    const Color shade = Gfx::mix(Theme::PANEL, color, 0.22);
    for (size_t i = 1; i < points.size(); ++i)
        shade_under(canvas, points[i - 1], points[i], plot.bottom(), shade);
    // The grid comes after the shade, which is opaque and would hide it.
    draw_grid(canvas, plot);
    for (size_t i = 1; i < points.size(); ++i)
        canvas.line(points[i - 1], points[i], color);
}

} // namespace MonitorGraph
