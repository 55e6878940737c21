#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/ui/layout_box.h"
#include "lib/ui/ui.h"

// A question that holds its window until it is answered: lines of text over a row of buttons, on a panel that lies
// centred over the dimmed window. It keeps its own size where the window has room for it. In a smaller window it
// narrows to fit, with its lines wrapped, its buttons narrowed and then stacked, and last its lines that may go left
// out, so that it lies inside the window and every button stays whole.
class Dialog {
public:
    struct Line {
        std::string text;
        FontId font = Gfx::UI;
        Color color = Theme::TEXT;
        // How far below this line's top the next one begins, when it takes one row.
        int advance = 0;
        // A line that does not wrap, as a name, is cut with an ellipsis instead.
        bool wraps = true;
        // What the dialog leaves out when it has no room for it; the other lines are cut before they go.
        bool may_go = false;
    };
    struct Button {
        std::string name;
        std::string label;
        bool primary = false;
    };
    struct Content {
        // Its name in the layout, which its texts and buttons take as their owner.
        std::string name;
        std::vector<Line> lines;
        std::vector<Button> buttons;
        // The size it keeps where the window has room for it.
        Size size;
    };

    // Laid out in a window of the given size, leaving free the corner that the window keeps for itself, as the one
    // where it is resized.
    Dialog(Content content, Size window, Rect corner = {});

    Rect box() const { return box_; }
    const std::vector<UI::PlacedText>& texts() const { return texts_; }
    Rect button_rect(int index) const { return buttons_.at(index); }
    std::optional<int> button_at(Point point) const;

    // The veil, the panel, its texts and its buttons; the hot one is lighter.
    void draw(Canvas& canvas, std::optional<int> hot = std::nullopt) const;
    // The panel as a popup that no control opened, and its texts and buttons on it, as draw() puts them.
    std::vector<LayoutBox> boxes() const;

    // The room between the panel and the window's edges, around its content and under its texts, and the height of
    // its buttons.
    struct Spacing {
        int margin, pad, below, button_h, text_gap;
    };

private:
    // Whether these lines and the buttons fit with this spacing, and if so places them.
    bool place(Size window, const Spacing& spacing, const std::vector<const Line*>& lines, bool cut);
    std::vector<std::string> rows_of(const Line& line, int room) const;

    Content content_;
    Rect corner_;
    Rect box_;
    std::vector<UI::PlacedText> texts_;
    std::vector<Rect> buttons_;
};
