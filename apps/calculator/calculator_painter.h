#pragma once

#include <string>
#include <vector>

#include "apps/calculator/calculator_layout.h"
#include "apps/calculator/calculator_model.h"
#include "lib/gfx/canvas.h"

// What the pointer and the keyboard have lit up.
struct CalculatorHighlights {
    CalculatorLayout::Target hovered, pressed;
    std::optional<int> hovered_row;
    // A key that was typed looks pressed for a moment.
    std::optional<CalculatorKey> flashed;
};

// Paints the calculator's window.
class CalculatorPainter {
public:
    CalculatorPainter(Canvas& canvas, const CalculatorModel& model, const CalculatorLayout& layout,
                      const CalculatorHighlights& highlights)
        : canvas_(canvas), model_(model), layout_(layout), highlights_(highlights) {}

    // A text of the history's panel as it is drawn, cut to its room.
    struct PanelText {
        std::string text;
        Rect box;
        FontId font;
        Color color;
    };

    void paint();
    // The heading, then the hint of an empty history or the rows that show.
    static std::vector<PanelText> history_texts(const CalculatorLayout& layout, const CalculatorModel& model);

private:
    void paint_display();
    void paint_history_button();
    void paint_key(const CalculatorKeypad::Button& button);
    void paint_history();

    Canvas& canvas_;
    const CalculatorModel& model_;
    CalculatorLayout layout_;
    const CalculatorHighlights& highlights_;
};
