/*
 * Mixes a colour from three levels of 0 to 255, one for each slider. Opening takes the levels from
 * a colour, a press picks the slider whose row is hit and sets it at once, and dragging goes on
 * setting it until the release. Drawing and hit testing share slider_rows and track_w, so the two
 * agree whatever the size of the box.
 */
#include "apps/paint/color_picker.h"

#include <string>

#include "lib/gfx/theme.h"
#include "lib/ui/cell_grid.h"
#include "lib/ui/ui.h"

namespace {

constexpr int PAD = 14, RADIUS = 10, TITLE_H = 36, UNTITLED_TOP = 4, ROW_H = 30, TRACK_X = 34, FULL_LEVEL = 255;
// Room right of a track for its knob and its value.
constexpr int VALUE_ROOM = ColorPicker::W - TRACK_X - 150;
constexpr Color PANEL_COLOR = 0xFF2C2F3C;

constexpr struct {
    std::string_view name;
    Color color;
} CHANNELS[] = {{"R", Theme::ACCENT}, {"G", Theme::GREEN}, {"B", Theme::BLUE}};

CellGrid slider_rows(Rect box, bool titled) {
    return {.origin = box.origin().moved(0, titled ? TITLE_H : UNTITLED_TOP),
            .cell = {box.width(), ROW_H},
            .rows = count_of(CHANNELS)};
}

} // namespace

void ColorPicker::open(Rect box, Color color) {
    box_ = box;
    levels_ = {Gfx::red_of(color), Gfx::green_of(color), Gfx::blue_of(color)};
    open_ = true;
}

void ColorPicker::close() {
    open_ = false;
    // A slider held while the panel closes must not follow the pointer afterwards, as drag does
    // not ask whether the panel is open.
    release();
}

bool ColorPicker::press(Point pointer) {
    if (!rect().contains(pointer))
        return false;
    // A press beside the rows holds no slider but still belongs to the panel: drag then changes
    // nothing, and the answer stays true.
    dragged_ = slider_rows(box_, has_title()).index_at(pointer);
    drag(pointer.x);
    return true;
}

bool ColorPicker::drag(int x) {
    // Clamping lets the pointer run past either end of the track. At full width the track is 236 -
    // 34 - 52 = 150 wide, so a pointer 75 into it gives 75 * 255 / 150 = 127.
    if (dragged_)
        levels_[*dragged_] = std::clamp(x - box_.left() - TRACK_X, 0, track_w()) * FULL_LEVEL / track_w();
    return dragged_.has_value();
}

void ColorPicker::draw(Canvas& canvas, Color current) const {
    canvas.shadow(rect(), RADIUS, 12, 90);
    canvas.rrect(rect(), RADIUS, PANEL_COLOR);
    canvas.rrect_line(rect(), RADIUS, Theme::BORDER);
    if (has_title()) {
        canvas.text(box_.origin().moved(PAD, 10), "Mix a color", Theme::DIM, Gfx::SMALL);
        canvas.rrect(Rect::at(box_.right() - 44, box_.top() + 8, 30, 18), 5, current);
    }
    for (int channel = 0; channel < count_of(CHANNELS); ++channel)
        draw_slider(canvas, channel, slider_rows(box_, has_title()).rect(channel).origin());
}

int ColorPicker::track_w() const {
    return box_.width() - TRACK_X - (has_numbers() ? VALUE_ROOM : PAD);
}

void ColorPicker::draw_slider(Canvas& canvas, int channel, Point row) const {
    const Rect track = Rect::at(row.moved(TRACK_X, 10), {track_w(), 6});
    const int filled = track_w() * levels_[channel] / FULL_LEVEL;
    const std::string value = std::to_string(levels_[channel]);
    canvas.text(row.moved(PAD, 4), CHANNELS[channel].name, Theme::DIM);
    canvas.rrect(track, 3, Theme::BORDER);
    canvas.rrect(track.with_width(filled), 3, CHANNELS[channel].color);
    canvas.circle(track.origin().moved(filled, 3), 7, Theme::TEXT);
    if (has_numbers())
        UI::text_right(canvas, row.moved(box_.width() - PAD, 5), value, Theme::DIM, Gfx::SMALL);
}
