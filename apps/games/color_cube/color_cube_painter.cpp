#include "apps/games/color_cube/color_cube_painter.h"

#include <fmt/core.h>

#include "apps/games/color_cube/color_cube_art.h"
#include "apps/games/color_cube/color_cube_controls.h"
#include "apps/games/color_cube/cube_notation.h"
#include "lib/base/text.h"
#include "lib/ui/ui.h"

using namespace CubeGeometry;

namespace {

// A free cell of the net beside each face.
constexpr int SIDEBAR_RADIUS = 10, SIDEBAR_PAD = 12, HEADING_H = 20, MOVES_LINE_H = 17;
constexpr std::string_view KEY_HINT = "U D L R F B turn • Shift inverse • Alt half • S scramble • N reset";

Color lit(Color fill, bool hot) {
    return hot ? Gfx::mix256(fill, Gfx::WHITE, 31) : fill;
}

int control_radius(Rect box) {
    if (box.height() >= 22)
        return 6;
    return box.height() >= 12 ? 4 : 2;
}

} // namespace

void ColorCubePainter::draw() {
    canvas_.clear(Theme::WINDOW);
    draw_header();
    draw_cube();
    if (const Rect sidebar = layout_.sidebar(); !sidebar.empty())
        draw_sidebar(sidebar);
    for (int face = 0; face < N_FACES; ++face)
        draw_face_strip(face);
    for (int control = 0; control < ColorCubeControls::CONTROL_COUNT; ++control)
        draw_control(control);
    if (const Rect footer = layout_.footer(); !footer.empty())
        draw_footer(footer);
}

std::string ColorCubePainter::status_text(const ColorCubePuzzle& puzzle, const ColorCubeLayout& layout) {
    const auto history = puzzle.history();
    std::string text = puzzle.cube().solved() ? "Solved!" : "Scrambled • " + Text::counted(count_of(history), "move");
    if (!layout.compact() && !history.empty())
        text.append(" • Last: ").append(history.back().to_singmaster());
    return text;
}

std::vector<App::LayoutBox> ColorCubePainter::text_boxes(const ColorCubePuzzle& puzzle, const ColorCubeLayout& layout) {
    using enum App::LayoutBox::Kind;
    const auto at = [](std::string name, Point corner, std::string text, FontId font) {
        const Rect box = Rect::at(corner, {Canvas::text_w(text, font), Canvas::font_h(font)});
        return App::LayoutBox{
            .kind = TEXT, .name = std::move(name), .rect = box, .text = std::move(text), .font = font};
    };
    const Rect header = layout.header();
    std::vector<App::LayoutBox> boxes;
    if (layout.compact()) {
        boxes.push_back(at("status", header.origin(),
                           UI::ellipsis(status_text(puzzle, layout), header.width(), Gfx::SMALL), Gfx::SMALL));
    } else {
        // Uncut: a long one ends at the window's edge.
        boxes.push_back(at("status", header.origin().moved(0, 6), status_text(puzzle, layout), Gfx::TITLE));
        boxes.back().rect = boxes.back().rect.intersection(Rect::of(layout.client()));
        boxes.back().cut = App::LayoutBox::Cut::CLIPPED;
    }
    if (const Rect footer = layout.footer(); !footer.empty()) {
        boxes.push_back(
            at("hint", footer.origin().moved(0, 3), UI::fit_hints(KEY_HINT, footer.width(), Gfx::SMALL), Gfx::SMALL));
        boxes.back().writes = App::LayoutBox::Writes::KEYS;
    }
    for (int control = 0; control < ColorCubeControls::CONTROL_COUNT; ++control) {
        const Rect box = layout.control_rect(control);
        const auto move = CubeMove::from_index(control);
        const std::string_view label = move                                             ? move->to_singmaster()
                                       : control == ColorCubeControls::SCRAMBLE_CONTROL ? "Scramble"
                                                                                        : "Reset";
        const bool large = box.height() >= (move ? 20 : 22);
        boxes.push_back({.kind = CONTROL,
                         .name = fmt::format("control {}", control),
                         .rect = box,
                         .text = std::string(label),
                         .font = large ? Gfx::UI : Gfx::SMALL});
    }
    return boxes;
}

void ColorCubePainter::draw_header() {
    const Rect header = layout_.header();
    const Color color = puzzle_.cube().solved() ? Theme::GREEN : Theme::TEXT;
    if (layout_.compact())
        UI::text_fit(canvas_, header.origin(), status_text(), header.width(), color, Gfx::SMALL);
    else
        canvas_.text(header.origin().moved(0, 6), status_text(), color, Gfx::TITLE);
}

void ColorCubePainter::draw_cube() {
    const Facelets colors = puzzle_.cube().facelets();
    for (int face = 0; face < N_FACES; ++face)
        draw_face(colors, face);
    draw_face_glow();
    for (int face = 0; face < N_FACES; ++face)
        draw_face_tag(face);
}

void ColorCubePainter::draw_face(const Facelets& colors, int face) {
    const int cell = layout_.cube_cell();
    const int glow = face == highlights_.glow.face ? highlights_.glow.strength : 0;
    const Rect first = Rect::at(layout_.face_rect(face).origin(), {cell, cell}).inset(std::min(cell / 8, 2));
    for (int k = 0; k < FACE_FACELETS; ++k) {
        const Color color = ColorCubeArt::sticker_color(colors[face * FACE_FACELETS + k]);
        ColorCubeArt::sticker(canvas_, first.moved(k % FACE_SIDE * cell, k / FACE_SIDE * cell),
                              Gfx::mix256(color, Gfx::WHITE, glow));
    }
}

void ColorCubePainter::draw_face_glow() {
    const auto [face, strength] = highlights_.glow;
    if (strength == 0 || layout_.cube_cell() < 8)
        return;
    const Color color = Gfx::alpha(ColorCubeArt::face_color(face), std::min(2 * strength + 80, 255));
    canvas_.rrect_line(layout_.face_rect(face).inset(-1), 5, color);
}

void ColorCubePainter::draw_face_tag(int face) {
    if (const auto tag = layout_.face_tag(face)) {
        canvas_.rrect(*tag, 3, ColorCubeArt::face_color(face));
        ColorCubeArt::face_letter(canvas_, *tag, face);
    }
}

void ColorCubePainter::draw_sidebar(Rect panel) {
    canvas_.rrect(panel, SIDEBAR_RADIUS, Theme::PANEL);
    canvas_.rrect_line(panel, SIDEBAR_RADIUS, Theme::BORDER);

    const Rect inner = panel.inset(SIDEBAR_PAD);
    canvas_.text(inner.origin(), "Scramble", Theme::TEXT, Gfx::SMALL);
    const int scramble_h = std::max(2 * panel.height() / 5 - 2 * SIDEBAR_PAD, MOVES_LINE_H);
    const Rect scramble = inner.top_strip(scramble_h).moved(0, HEADING_H);
    const int separator = draw_moves(scramble, puzzle_.scramble(), "Press Scramble", Keep::FIRST_LINES) + 6;
    if (separator > inner.bottom() - SIDEBAR_PAD)
        return;

    canvas_.fill(inner.left(), separator, inner.width(), 1, Theme::BORDER);
    const Rect history = Rect::between(inner.left(), separator + 8, inner.right(), inner.bottom());
    canvas_.text(history.origin(), "Move History", Theme::TEXT, Gfx::SMALL);
    draw_moves(history.inset(0, HEADING_H, 0, 0), puzzle_.history(), "No moves yet", Keep::LAST_LINES);
}

// Answers the y below the lines that were drawn.
int ColorCubePainter::draw_moves(Rect area, std::span<const CubeMove> moves, std::string_view placeholder, Keep keep) {
    const int columns = std::max(area.width() / UI::mono_w(), 4);
    const std::vector<std::string> lines = UI::wrap(moves.empty() ? placeholder : CubeNotation::format(moves), columns);
    const int shown = std::min(count_of(lines), area.height() / MOVES_LINE_H);

    Point place = area.origin();
    for (const std::string& line :
         keep == Keep::FIRST_LINES ? std::span(lines).first(shown) : std::span(lines).last(shown)) {
        canvas_.text(place, line, moves.empty() ? Theme::FAINT : Theme::TEXT, Gfx::MONO);
        place.y += MOVES_LINE_H;
    }
    return place.y;
}

void ColorCubePainter::draw_face_strip(int face) {
    const Rect strip = layout_.face_strip(face);
    canvas_.rrect(strip, control_radius(strip), ColorCubeArt::face_color(face));
    if (!layout_.compact())
        ColorCubeArt::face_letter(canvas_, strip, face);
}

void ColorCubePainter::draw_control(int control) {
    const Rect box = layout_.control_rect(control);
    const bool hot = control == highlights_.hot_control;
    if (const auto move = CubeMove::from_index(control))
        draw_turn_control(box, *move, hot);
    else if (control == ColorCubeControls::SCRAMBLE_CONTROL)
        draw_action_control(box, "Scramble", {.hot = hot, .primary = true});
    else
        draw_action_control(box, "Reset", {.hot = hot});
    if (control == highlights_.focus)
        UI::focus_ring(canvas_, box, 4);
}

void ColorCubePainter::draw_turn_control(Rect box, CubeMove move, bool hot) {
    const Color accent = ColorCubeArt::face_color(move.face());
    canvas_.rrect(box, control_radius(box), Gfx::mix256(lit(Theme::PANEL, hot), accent, 34));
    canvas_.rrect_line(box, control_radius(box), Gfx::mix256(Theme::BORDER, accent, 110));
    canvas_.rrect(box.inset(1, 2).left_strip(box.height() >= 18 ? 3 : 2), 1, accent);
    canvas_.text_center(box, move.to_singmaster(), Theme::TEXT, box.height() >= 20 ? Gfx::UI : Gfx::SMALL);
}

void ColorCubePainter::draw_action_control(Rect box, std::string_view label, ButtonOptions options) {
    if (box.height() >= 22) {
        canvas_.button(box, label, options);
        return;
    }
    canvas_.rrect(box, control_radius(box), lit(options.primary ? Theme::accent() : Theme::PANEL, options.hot));
    canvas_.text_center(box, label, Theme::TEXT, Gfx::SMALL);
}

void ColorCubePainter::draw_footer(Rect footer) {
    canvas_.text(footer.origin().moved(0, 3), UI::fit_hints(KEY_HINT, footer.width(), Gfx::SMALL), Theme::DIM,
                 Gfx::SMALL);
}
