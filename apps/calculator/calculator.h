/*
 * Declares a window that owns its model, highlights and history state, and works out its layout on
 * each call instead of storing it.
 */
#pragma once

#include "apps/calculator/calculator_painter.h"
#include "lib/desktop/app.h"
#include "lib/platform/hw.h"

// The calculator's window: it turns keys and clicks into presses of the keypad.
class Calculator : public App {
public:
    static constexpr Ticks FLASH_TICKS = 12;

    std::string title() const override { return "Calculator"; }
    std::string icon_glyph() const override { return "±"; }
    Color icon_color() const override { return 0xFFF59E0B; }
    Size initial_size() const override { return {340, 520}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;

    const CalculatorModel& model() const { return model_; }
    // Follows the current size and history state, so a resize or a toggle needs no update step.
    CalculatorLayout layout() const { return {client_size(), history_open_}; }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

private:
    void control_key(Key key);
    void copy_display();
    void toggle_history();
    void hover(Point point);
    void release(Point point);
    void scroll_history(int steps);

    CalculatorModel model_;
    // Set by the input handlers and by tick, and handed to the painter by draw.
    CalculatorHighlights highlights_;
    // The tick count from which the flashed key goes dark.
    Ticks flash_until_ = 0;
    bool history_open_ = false;
};
