#pragma once

#include <string>
#include <vector>

#include "lib/desktop/app.h"
#include "lib/gfx/canvas.h"

// Draws the window's texts and keeps each one where it stands, as drawn, so that the layout tells what the last
// picture shows.
class RpsPen {
public:
    explicit RpsPen(Canvas& canvas) : canvas_(canvas) {}

    Canvas& canvas() { return canvas_; }
    // The control that holds the texts drawn from now on; none when empty.
    void hold_in(std::string owner) { owner_ = std::move(owner); }

    // Each answers the x after the text.
    int text(std::string name, Point corner, std::string_view text, Color color, FontId font);
    int text_center(std::string name, Rect box, std::string_view text, Color color, FontId font);
    // Cut with an ellipsis to the room.
    int text_fit(std::string name, Point corner, std::string_view text, int room, Color color, FontId font);
    // Centred on the line if it fits, else from its left with whole hints.
    void centered_fit(std::string name, Rect line, std::string_view text, Color color, FontId font);

    std::vector<App::LayoutBox> take() { return std::move(told_); }

private:
    void tell(std::string name, Rect box, std::string_view text, FontId font);

    Canvas& canvas_;
    std::string owner_;
    std::vector<App::LayoutBox> told_;
};
