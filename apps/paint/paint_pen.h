#pragma once

#include <array>

#include "apps/paint/paint_brush.h"
#include "lib/gfx/paint_file.h"

enum class PaintTool { BRUSH, LINE, RECTANGLE, ELLIPSE, FILL, ERASER, TEXT };

// What the user paints with: a tool, a size and a colour, and the choices there are of each.
struct PaintPen {
    // In the order of PaintTool.
    static constexpr std::array<std::string_view, 7> TOOL_LABELS = {"Brush", "Line",   "Rect", "Ellipse",
                                                                    "Fill",  "Eraser", "Text"};
    static constexpr std::string_view TOOL_KEYS = "blrefxt";
    // One digit for each of the brush sizes, smallest first.
    static constexpr std::string_view SIZE_KEYS = "1234";

    static constexpr struct {
        int radius;
        FontId font;
    } SIZES[] = {{1, Gfx::SMALL}, {3, Gfx::UI}, {6, Gfx::TITLE}, {12, Gfx::HUGE}};

    static constexpr Color PALETTE[] = {0xFF101118, 0xFF5A5F73, 0xFFB4B8C8, 0xFFFFFFFF, 0xFFE5245E, 0xFFFF8A3D,
                                        0xFFFFC145, 0xFF3DD68C, 0xFF0EA5A4, 0xFF4C9AFF, 0xFF7C5CFF, 0xFFD946EF,
                                        0xFFFF6B95, 0xFF8B5A2B, 0xFF1E3A8A, 0xFF14532D};
    // The palette, then the colour that was mixed last.
    static constexpr int SWATCHES = count_of(PALETTE) + 1;

    PaintTool tool = PaintTool::BRUSH;
    int size = 1;
    Color color = PALETTE[0];
    Color custom_color = 0xFF2DD4BF;

    PaintBrush brush() const { return {SIZES[size].radius, tool == PaintTool::ERASER ? PaintFile::PAPER : color}; }
    FontId font() const { return SIZES[size].font; }
    bool is_freehand() const { return tool == PaintTool::BRUSH || tool == PaintTool::ERASER; }
    Color swatch_color(int index) const { return index < count_of(PALETTE) ? PALETTE[index] : custom_color; }
    // The colour of the swatch after the one that has the current colour, or of the first.
    void take_next_swatch() {
        int index = 0;
        while (index < SWATCHES && swatch_color(index) != color)
            ++index;
        color = swatch_color(index < SWATCHES ? (index + 1) % SWATCHES : 0);
    }
};
