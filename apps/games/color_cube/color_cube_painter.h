#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/games/color_cube/color_cube_layout.h"
#include "apps/games/color_cube/color_cube_puzzle.h"
#include "lib/desktop/app.h"
#include "lib/gfx/canvas.h"

// Paints one frame of the cube window.
class ColorCubePainter {
public:
    // The light on the face that was just turned, in 256ths of the way to white.
    struct Glow {
        int face = 0, strength = 0;
    };

    struct Highlights {
        int focus;
        std::optional<int> hot_control;
        Glow glow;
    };

    ColorCubePainter(Canvas& canvas, const ColorCubePuzzle& puzzle, Highlights highlights)
        : canvas_(canvas), layout_(canvas.size()), puzzle_(puzzle), highlights_(highlights) {}

    void draw();
    std::string status_text() const { return status_text(puzzle_, layout_); }
    static std::string status_text(const ColorCubePuzzle& puzzle, const ColorCubeLayout& layout);
    // The status line, the key hints and the controls with their labels, as drawn.
    static std::vector<App::LayoutBox> text_boxes(const ColorCubePuzzle& puzzle, const ColorCubeLayout& layout);

private:
    enum class Keep { FIRST_LINES, LAST_LINES };

    void draw_header();
    void draw_cube();
    void draw_face(const CubeGeometry::Facelets& colors, int face);
    void draw_face_glow();
    void draw_face_tag(int face);
    void draw_sidebar(Rect panel);
    int draw_moves(Rect area, std::span<const CubeMove> moves, std::string_view placeholder, Keep keep);
    void draw_face_strip(int face);
    void draw_control(int control);
    void draw_turn_control(Rect box, CubeMove move, bool hot);
    void draw_action_control(Rect box, std::string_view label, ButtonOptions options);
    void draw_footer(Rect footer);

    Canvas& canvas_;
    ColorCubeLayout layout_;
    const ColorCubePuzzle& puzzle_;
    Highlights highlights_;
};
