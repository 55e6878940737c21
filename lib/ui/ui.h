#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/gfx/canvas.h"
#include "lib/gfx/theme.h"
#include "lib/ui/layout_box.h"

// The small jobs that recur in every app: fitting text into its room, and drawing the marks that controls share.
namespace UI {

// Focus rings and text cursors.
constexpr Color FOCUS = Theme::BLUE;
constexpr std::string_view ELLIPSIS = "…";
// The corners of buttons and text fields.
constexpr int CONTROL_RADIUS = 7;

// The width of a character of the fixed-width font.
int mono_w();

// The longest beginning that fits into `room` pixels. It looks no further, however long the text is.
std::string_view fitting_beginning(std::string_view text, int64_t room, FontId font = Gfx::UI,
                                   Gfx::Pace pace = nullptr);
// The longest end that fits into `room` pixels.
std::string_view fitting_end(std::string_view text, int64_t room, FontId font = Gfx::UI);
// The text if it fits into `room` pixels, else its longest fitting beginning with an ellipsis.
std::string ellipsis(std::string_view text, int64_t room, FontId font = Gfx::UI, Gfx::Pace pace = nullptr);
// A list of hints parted by bullets, as in "N new  •  Esc clear": the whole text if it fits, else as many whole hints
// from its start as fit with an ellipsis after their separator, so that no hint is cut in the middle of a word. Only
// when not even the first of them fits with its separator is that one cut as `ellipsis` cuts.
std::string fit_hints(std::string_view text, int64_t room, FontId font = Gfx::UI);
// Draws that, and answers the x after it, as far off as 64 bits reach.
int64_t text_fit(Canvas& canvas, WidePoint place, std::string_view text, int64_t room, Color color,
                 FontId font = Gfx::UI);
// Draws a text that ends at the x of its top right corner, and answers the x where it begins.
int text_right(Canvas& canvas, Point corner, std::string_view text, Color color, FontId font = Gfx::UI);

// A text as it is drawn, already cut to its room, from its top left corner; the name tells its box in the layout.
struct PlacedText {
    std::string name;
    Point corner;
    std::string text;
    Color color;
    FontId font = Gfx::UI;

    // The room it takes: its width, and one line of its font.
    Rect box() const;
    void draw(Canvas& canvas) const;
    // Its box as the layout check is told it, inside the box named `owner` if there is one.
    LayoutBox told(std::string owner = {}) const;
};

// What the wraps below hand each row to, in order.
using TakeRow = std::function<void(std::string_view row)>;
// How many rows or words a wrap makes between two calls of its pace.
constexpr int ROWS_PER_PACE = 64;

// Rows of at most so many characters, broken after spaces where there are any. A tab is two spaces.
std::vector<std::string> wrap(std::string_view text, int columns);
// The same for one line without line feeds, whose rows are appended or handed over.
void wrap_line(std::string_view line, int columns, std::vector<std::string>& rows);
void wrap_line(std::string_view line, int columns, const TakeRow& take);
// The words in lines of at most `room` pixels. Line feeds are spaces here, and no word is cut.
std::vector<std::string> wrap_to(std::string_view text, int room, FontId font = Gfx::UI);
// Those two handing over their rows as they make them, with a pace (gfx/pace.h) called between stretches of them, for
// a caller that keeps the rows where it must through a pause. What they work on meanwhile goes in `line`.
void wrap_each(std::string_view text, int columns, std::string& line, const TakeRow& take, Gfx::Pace pace = nullptr);
void wrap_to_each(std::string_view text, int room, FontId font, std::string& line, const TakeRow& take,
                  Gfx::Pace pace = nullptr);

// A thin thumb at the area's right edge, for `shown` of `total` rows from `first` on. Nothing if they all fit. The
// area may lie anywhere that 64 bits reach.
void scrollbar(Canvas& canvas, const WideRect& area, int first, int shown, int total);
// Where that thumb lies, if it is drawn.
std::optional<WideRect> scrollbar_thumb(const WideRect& area, int first, int shown, int total);
// The thumb as a box of the layout, empty when it is not drawn.
LayoutBox scrollbar_box(std::string name, Rect area, int first, int shown, int total);
inline void scrollbar(Canvas& canvas, Rect area, int first, int shown, int total) {
    scrollbar(canvas, WideRect::from(area), first, shown, total);
}
// The ring around the control that has the keyboard; the radius is the control's own.
void focus_ring(Canvas& canvas, const WideRect& control, int64_t radius = CONTROL_RADIUS);
inline void focus_ring(Canvas& canvas, Rect control, int radius = CONTROL_RADIUS) {
    focus_ring(canvas, WideRect::from(control), radius);
}
// Answers the x after the label, as far off as 64 bits reach. A long label goes a stretch at a time, with the pace
// called between stretches.
int64_t disabled_button(Canvas& canvas, const WideRect& box, std::string_view label, Gfx::Pace pace = nullptr);
inline int64_t disabled_button(Canvas& canvas, Rect box, std::string_view label) {
    return disabled_button(canvas, WideRect::from(box), label);
}

} // namespace UI
