#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/gfx/canvas.h"

// The Welcome window at one size: where its buttons lie and how it looks.
class WelcomePage {
public:
    // From the left.
    enum class Button { TOUR, LATER, STARTUP };
    static constexpr int BUTTON_COUNT = 3, BANNER_H = 108;

    struct Look {
        Button chosen;
        std::optional<Button> hot;
        bool opens_at_startup;
    };

    // One line of a text, at its place and in its own width.
    struct Line {
        std::string text;
        Rect box;
        FontId font;
        Color color;
    };

    explicit WelcomePage(Size client) : client_(client) {}

    Rect rect(Button button) const;
    std::optional<Button> button_at(Point point) const;

    void draw(Canvas& canvas, const Look& look) const;

    // The banner gives way to the buttons in a low window. There it has no gem, and its texts stand at the margin, cut
    // with an ellipsis, as many of them as fit whole.
    Rect banner() const;
    bool full_banner() const { return banner().height() == BANNER_H; }
    std::vector<Line> banner_lines() const;
    // Where the paragraphs may draw their lines, above the buttons.
    Rect paragraphs() const;
    // The lines of both paragraphs that fit whole above the buttons.
    std::vector<Line> paragraph_lines() const;
    // Beside the button of keys where a label is cut.
    Rect hint() const;
    // At the end of the hint's line, where the buttons' labels are cut.
    std::optional<Rect> keys() const;
    // As drawn: cut with an ellipsis to the room they have.
    std::string label(Button button, bool opens_at_startup) const;
    std::string hint_text() const;

    // Where the full banner cuts its texts.
    Rect banner_clip() const;

private:
    int text_width() const;
    void draw_banner(Canvas& canvas) const;
    // Answers the y below its last line.
    int add_paragraph(std::vector<Line>& lines, int top, std::string_view text, Color color) const;
    void draw_button(Canvas& canvas, Button button, std::string_view label, const Look& look) const;

    Size client_;
};
