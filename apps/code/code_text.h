#pragma once

#include <string>
#include <vector>

#include "lib/gfx/canvas.h"

// A text of the code window as drawn: cut to its room, and where it lies. Clipped where the edge of its band cuts it.
struct CodeText {
    std::string name;
    Rect box;
    std::string text;
    FontId font;
    Color color;
    bool clipped = false;
};

inline void draw_texts(Canvas& canvas, const std::vector<CodeText>& texts) {
    for (const CodeText& text : texts)
        canvas.text(text.box.origin(), text.text, text.color, text.font);
}
