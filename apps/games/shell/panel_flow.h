#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/gfx/canvas.h"

// The body of a panel, laid out from the top down in a column: headings, paragraphs and blocks that paint themselves.
// Places count from the column's top left corner.
class PanelFlow {
public:
    struct Style {
        FontId heading_font;
        int heading_h;
        int line_h;
        int gap;
    };
    using Painter = std::function<void(Canvas&, Rect)>;
    // A line of a heading or a paragraph, as wide as its text.
    struct Line {
        std::string text;
        Rect place;
        FontId font;
    };

    PanelFlow(int room, Style style) : room_(room), style_(style) {}

    // Lines no wider than the room, unless they are one character: a word that is too long is cut into pieces.
    static std::vector<std::string> wrap_lines(std::string_view text, int room, FontId font);

    int room() const { return room_; }
    int height() const { return height_; }
    const std::vector<Line>& lines() const { return lines_; }
    const Style& style() const { return style_; }

    void heading(std::string_view text);
    void paragraph(std::string_view text, Color color, int indent = 0);
    // Answers the block's place. The painter is later given where that has scrolled to.
    Rect block(int height, Painter painter);
    void skip(int pixels) { height_ += pixels; }
    void gap() { skip(style_.gap); }

    void draw(Canvas& canvas, Point origin) const;

private:
    struct Block {
        Rect place;
        Painter painter;
    };

    void add_lines(std::string_view text, Color color, FontId font, int step, int indent);

    int room_;
    Style style_;
    int height_ = 0;
    std::vector<Block> blocks_;
    std::vector<Line> lines_;
};
