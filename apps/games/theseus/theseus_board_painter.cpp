/*
 * Paints the board from the state of the game, the layout and the hover, without changing the
 * game. The work goes in layers from the background up, so the order of the calls in draw decides
 * what covers what. Cell colours, trail, arrows and markers are read from the game each time, and
 * the mouse's place also depends on the platform's tick count while it is moving.
 */
#include "apps/games/theseus/theseus_board_painter.h"

#include "apps/games/theseus/theseus_markers.h"
#include "apps/games/theseus/theseus_mouse_figure.h"
#include "lib/platform/port.h"
#include "lib/ui/ui.h"

using namespace TheseusRules;

namespace {

constexpr int BOARD_RADIUS = 10;
// The cell sizes from which on the memory is shown, and shown large.
constexpr int WITH_ARROWS = 18, WITH_LARGE_ARROWS = 34;
// Indexed by the ordinal of a Direction, so the order must match that enum.
constexpr std::string_view ARROWS[] = {"↑", "→", "↓", "←"};
constexpr int OLDEST_TRAIL_ALPHA = 60, NEWEST_TRAIL_ALPHA = 210;

} // namespace

// Later layers cover earlier ones: the preview lies under the real walls, the mouse stands on the
// markers, and the cursor stays visible on top of everything.
void TheseusBoardPainter::draw() {
    canvas_.rrect(layout_.board(), BOARD_RADIUS, Theme::FIELD);
    canvas_.rrect_line(layout_.board(), BOARD_RADIUS, Theme::BORDER);
    for (const TheseusCell cell : CELLS)
        canvas_.fill(layout_.cell_rect(cell).inset(1), cell_color(cell));
    draw_trail();
    draw_memory_arrows();
    if (hover_.wall)
        draw_wall_preview(*hover_.wall);
    draw_walls();
    draw_markers();
    TheseusMouseFigure(mouse_center(), game_.machine().heading(), layout_.cell_size()).draw(canvas_);
    draw_cursor();
}

// At rest this is the centre of the machine's cell. During a move it is a point between the two
// cells, although the machine already has its new position.
Point TheseusBoardPainter::mouse_center() const {
    const TheseusMotion& motion = game_.motion();
    if (!motion.active())
        return center_of(game_.machine().position());
    const int progress = motion.progress(Port::ticks());
    const Point from = center_of(motion.from()), way = center_of(motion.to()) - from;
    // Multiplying before dividing keeps the fraction: a way of 40 at half progress gives 20. The
    // way is negative for moves up or left, and floor_div rounds those down too.
    return from.moved(floor_div(way.x * progress, TheseusMotion::WHOLE_WAY),
                      floor_div(way.y * progress, TheseusMotion::WHOLE_WAY));
}

// The tints are mixed one over another, so a hovered start or goal cell shows both its own colour
// and the yellow.
Color TheseusBoardPainter::cell_color(TheseusCell cell) const {
    Color color = Theme::PANEL;
    if (cell == game_.start_cell())
        color = Gfx::mix256(color, Theme::BLUE, 56);
    if (cell == game_.machine().goal())
        color = Gfx::mix256(color, Theme::GREEN, 56);
    if (cell == hover_.cell)
        color = Gfx::mix256(color, Theme::YELLOW, 41);
    return color;
}

Color TheseusBoardPainter::trail_color() const {
    return game_.retracing() ? Theme::YELLOW : Theme::BLUE;
}

// The mouse's cell comes first, then the cells of the present path, then the rest in a dim tone.
// The start is tested separately from the trail's visited cells.
Color TheseusBoardPainter::memory_arrow_color(TheseusCell cell) const {
    if (cell == game_.machine().position())
        return Gfx::alpha(game_.retracing() ? Theme::YELLOW : Theme::TEXT, 245);
    if (cell == game_.start_cell() || game_.trail().visited(cell))
        return Gfx::alpha(Gfx::mix256(trail_color(), Theme::TEXT, 90), 220);
    return Gfx::alpha(Theme::DIM, layout_.cell_size() >= WITH_LARGE_ARROWS ? 150 : 115);
}

// Every segment is level or upright, and filling it is quicker than drawing it as a line.
void TheseusBoardPainter::draw_trail() {
    const auto& segments = game_.trail().segments();
    int drawn = 0;
    for (const auto& segment : segments) {
        // The opacity rises with age order: three segments get 110, 160 and 210, and a single one
        // gets 210 at once. An empty trail never reaches the division.
        const int alpha = OLDEST_TRAIL_ALPHA + (NEWEST_TRAIL_ALPHA - OLDEST_TRAIL_ALPHA) * ++drawn / count_of(segments);
        // Uniting the one-pixel squares at both ends gives a line one pixel thick that includes
        // its end points, whichever way the segment runs.
        const Rect line = Rect::at(center_of(segment.from), {1, 1}).united(Rect::at(center_of(segment.to), {1, 1}));
        canvas_.fill(line, Gfx::alpha(trail_color(), alpha));
        canvas_.fill(line.moved(1, 1), Gfx::alpha(trail_color(), alpha / 2));
    }
}

void TheseusBoardPainter::draw_memory_arrows() {
    if (layout_.cell_size() < WITH_ARROWS)
        return;
    const FontId font = layout_.cell_size() >= WITH_LARGE_ARROWS ? Gfx::UI : Gfx::SMALL;
    for (const TheseusCell cell : CELLS) {
        const std::string_view arrow = ARROWS[ordinal(game_.machine().memory_at(cell))];
        canvas_.text_center(layout_.cell_rect(cell), arrow, memory_arrow_color(cell), font);
    }
}

void TheseusBoardPainter::draw_wall_preview(TheseusWall wall) {
    const int thickness = layout_.wall_thickness(), halo = layout_.compact() ? 2 : 5;
    // The wide faint halo goes first, or it would tint the stronger band. It adds 10 to the wall's
    // thickness, or 4 in a compact layout.
    canvas_.fill(layout_.wall_rect(wall, thickness + 2 * halo), Gfx::alpha(Theme::YELLOW, 70));
    canvas_.fill(layout_.wall_rect(wall, thickness + 2), Gfx::alpha(Theme::YELLOW, 185));
}

void TheseusBoardPainter::draw_walls() {
    for (const TheseusCell cell : CELLS) {
        for (const Direction side : DIRECTIONS) {
            // A wall between two cells is reached from both, and only the cell with the lower
            // index draws it: cell 0 draws its east wall, and cell 1 skips its west one. On the
            // outer edge there is no neighbor, so value_or gives the cell itself and the wall is
            // drawn.
            const bool drawn_before = cell.neighbor(side).value_or(cell).index() < cell.index();
            if (!drawn_before && game_.machine().maze().has_wall({cell, side}))
                canvas_.fill(layout_.wall_rect({cell, side}, layout_.wall_thickness()), Theme::TEXT);
        }
    }
}

void TheseusBoardPainter::draw_markers() {
    const Rect goal = layout_.cell_rect(game_.machine().goal());
    // The pulse goes under the markers.
    if (game_.solved())
        TheseusMarkers::draw_goal_pulse(canvas_, goal, game_.pulse_age());
    TheseusMarkers::draw_start_marker(canvas_, layout_.cell_rect(game_.start_cell()));
    TheseusMarkers::draw_goal_marker(canvas_, goal);
}

void TheseusBoardPainter::draw_cursor() {
    canvas_.rrect_line(layout_.cell_rect(game_.cursor()), layout_.cell_size() >= 10 ? 6 : 1, UI::FOCUS);
}
