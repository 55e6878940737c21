#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/desktop/app.h"
#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"
#include "lib/ui/cell_grid.h"

// One page of the clock app. All of them live as long as the window, and go on counting while another is shown.
class ClockView {
public:
    static constexpr int MARGIN = 16, CONTENT_TOP = 64;
    // Room between a button's label and its edges.
    static constexpr int LABEL_PADDING = 4;

    struct Button {
        enum class Style { PLAIN, PRIMARY, DISABLED };

        std::string label;
        std::function<void()> action;
        Style style = Style::PLAIN;
        // As in "enter": the key that does the same at every size, or empty for one that does not.
        std::string key = {};
        // A shortcut does what other buttons and keys do as well, in one press, and may be left out with no key.
        enum class Need { MUST_REACH, SHORTCUT };
        Need need = Need::MUST_REACH;
    };

    // It is centred, and its buttons get narrower than `widest` only where the window leaves them no choice.
    struct ButtonRow {
        int top, widest;
        std::vector<Button> buttons;

        CellGrid grid(Size client) const;
        // Whether every label fits whole in its button.
        bool labels_fit(Size client) const;
    };

    // A line of the view, centred in its box.
    struct Text {
        std::string text;
        Rect box;
        FontId font;
        Color color;

        // A text drawn from its top left corner, in a box of its own size.
        static Text at(Point corner, std::string text, FontId font, Color color);

        // The part of the box that the text takes.
        Rect drawn() const;
        App::LayoutBox layout_box() const;
    };

    // What the view shows under the segments at one size: a window too low for a part leaves it out, and its keys
    // still work.
    struct Layout {
        std::vector<Text> texts;
        std::vector<ButtonRow> rows;
    };

    virtual ~ClockView() = default;

    virtual std::string_view name() const = 0;
    // Without the texts and the buttons of its layout, on a canvas of the client area's size.
    virtual void draw(Canvas& canvas) = 0;
    Layout layout(Size client);
    // Every button that the view has at this width, whether or not its window has the height to show it.
    std::vector<Button> buttons(Size client);
    // The boxes of what the view draws besides its layout.
    virtual std::vector<App::LayoutBox> text_boxes(Size /*client*/) { return {}; }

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

    // One part of the view's column: the big figures, the line under them or a row of buttons, at the top it has in a
    // window with room for all of them. A lower window packs the parts up under the segments and gives up the lowest
    // rank first; for the figures, the rank is where they take the smaller font, for they are never left out.
    struct Piece {
        enum class Kind { FIGURES, CAPTION, ROW };

        Kind kind;
        int top;
        int rank;
        std::string text = {};
        ButtonRow row = {};

        int height(bool small_figures) const;
    };
    virtual std::vector<Piece> pieces(Size /*client*/) { return {}; }
    // Whether a window of this size has the room for all these pieces, packed up with the smaller figures.
    static bool holds(const std::vector<Piece>& pieces, Size client);

    // "UTC" or "UTC+05:30"
    static std::string zone_label();

private:
    // A row whose labels a narrow window would cut is split in two, one under the other, moving the pieces below; the
    // layout keeps the split where all of it stands in place.
    static void split_rows(std::vector<Piece>& pieces, Size client);
    // Moves the pieces up and gives up the ones with no room left, and tells whether the figures take the smaller font.
    static bool pack(std::vector<Piece>& pieces, Size client);
    static int packed_h(const std::vector<Piece>& pieces, bool small_figures);
};
