#pragma once

#include <optional>

#include "lib/gfx/canvas.h"

// The Welcome window at one size: where its buttons lie and how it looks.
class WelcomePage {
public:
    // From the left.
    enum class Button { TOUR, LATER, STARTUP };
    static constexpr int BUTTON_COUNT = 3;

    struct Look {
        Button chosen;
        std::optional<Button> hot;
        bool opens_at_startup;
    };

    explicit WelcomePage(Size client) : client_(client) {}

    Rect rect(Button button) const;
    std::optional<Button> button_at(Point point) const;

    void draw(Canvas& canvas, const Look& look) const;

    // The banner gives way to the buttons in a low window, and then shows only those of its texts that fit whole.
    Rect banner() const;
    std::optional<Rect> title() const;
    std::optional<Rect> subtitle() const;
    // Where the paragraphs may draw their lines, above the buttons.
    Rect paragraphs() const;
    Rect hint() const;

private:
    int text_width() const;
    Rect banner_clip() const;
    void draw_banner(Canvas& canvas) const;
    void draw_paragraphs(Canvas& canvas) const;
    // Answers the y below its last line.
    int draw_paragraph(Canvas& canvas, int top, std::string_view text, Color color) const;
    void draw_button(Canvas& canvas, Button button, std::string_view label, const Look& look) const;

    Size client_;
};
