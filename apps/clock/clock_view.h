#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"
#include "lib/ui/cell_grid.h"

// One page of the clock app. All of them live as long as the window, and go on counting while another is shown.
class ClockView {
public:
    static constexpr int MARGIN = 16, CONTENT_TOP = 64;

    struct Button {
        enum class Style { PLAIN, PRIMARY, DISABLED };

        std::string label;
        std::function<void()> action;
        Style style = Style::PLAIN;
    };

    // It is centred, and its buttons get narrower than `widest` only where the window leaves them no choice.
    struct ButtonRow {
        int top, widest;
        std::vector<Button> buttons;

        CellGrid grid(Size client) const;
        // A window too low for the whole row leaves it out; its keys still work.
        bool fits(Size client) const { return top + BUTTON_H <= client.height; }
    };

    virtual ~ClockView() = default;

    virtual std::string_view name() const = 0;
    // Without its buttons, on a canvas of the client area's size.
    virtual void draw(Canvas& canvas) = 0;
    virtual std::vector<ButtonRow> button_rows(Size /*client*/) { return {}; }

    // A number that changes whenever the view would look different, and the ticks to let pass between two looks at it.
    virtual std::optional<int64_t> look() = 0;
    virtual Ticks look_interval() const { return 0; }

    // Space or Enter, and Up (1) or Down (-1).
    virtual void toggle() {}
    virtual void adjust(int /*steps*/) {}
    virtual void closed() {}

protected:
    using enum Button::Style;

    static constexpr int FIGURES_TOP = CONTENT_TOP + 8;
    static constexpr int BUTTON_H = 40, BUTTON_W = 120, NARROW_BUTTON_W = 96;

    // Both are centred across the canvas, and left out where the window is too low for them whole; the figures move up
    // and take a smaller font first.
    static void draw_figures(Canvas& canvas, int top, std::string_view text);
    static void draw_caption(Canvas& canvas, int top, std::string_view text);
    // "UTC" or "UTC+05:30"
    static std::string zone_label();
};
