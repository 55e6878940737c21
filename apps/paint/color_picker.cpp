#include "apps/paint/color_picker.h"

#include <string>

#include "lib/gfx/theme.h"
#include "lib/ui/cell_grid.h"
#include "lib/ui/ui.h"

namespace {

constexpr int PAD = 14, RADIUS = 10, TITLE_H = 36, ROW_H = 30, TRACK_X = 34, TRACK_W = 150, FULL_LEVEL = 255;
constexpr Color PANEL_COLOR = 0xFF2C2F3C;

constexpr struct {
    std::string_view name;
    Color color;
} CHANNELS[] = {{"R", Theme::ACCENT}, {"G", Theme::GREEN}, {"B", Theme::BLUE}};

CellGrid slider_rows(Point corner) {
    return {.origin = corner.moved(0, TITLE_H), .cell = {ColorPicker::W, ROW_H}, .rows = count_of(CHANNELS)};
}

} // namespace

void ColorPicker::open(Point corner, Color color) {
    corner_ = corner;
    levels_ = {Gfx::red_of(color), Gfx::green_of(color), Gfx::blue_of(color)};
    open_ = true;
}

void ColorPicker::close() {
    open_ = false;
    release();
}

bool ColorPicker::press(Point pointer) {
    if (!rect().contains(pointer))
        return false;
    dragged_ = slider_rows(corner_).index_at(pointer);
    drag(pointer.x);
    return true;
}

bool ColorPicker::drag(int x) {
    if (dragged_)
        levels_[*dragged_] = std::clamp(x - corner_.x - TRACK_X, 0, TRACK_W) * FULL_LEVEL / TRACK_W;
    return dragged_.has_value();
}

void ColorPicker::draw(Canvas& canvas, Color current) const {
    canvas.shadow(rect(), RADIUS, 12, 90);
    canvas.rrect(rect(), RADIUS, PANEL_COLOR);
    canvas.rrect_line(rect(), RADIUS, Theme::BORDER);
    canvas.text(corner_.moved(PAD, 10), "Mix a color", Theme::DIM, Gfx::SMALL);
    canvas.rrect(Rect::at(corner_.moved(192, 8), {30, 18}), 5, current);
    for (int channel = 0; channel < count_of(CHANNELS); ++channel)
        draw_slider(canvas, channel, slider_rows(corner_).rect(channel).origin());
}

void ColorPicker::draw_slider(Canvas& canvas, int channel, Point row) const {
    const Rect track = Rect::at(row.moved(TRACK_X, 10), {TRACK_W, 6});
    const int filled = TRACK_W * levels_[channel] / FULL_LEVEL;
    const std::string value = std::to_string(levels_[channel]);
    canvas.text(row.moved(PAD, 4), CHANNELS[channel].name, Theme::DIM);
    canvas.rrect(track, 3, Theme::BORDER);
    canvas.rrect(track.with_width(filled), 3, CHANNELS[channel].color);
    canvas.circle(track.origin().moved(filled, 3), 7, Theme::TEXT);
    UI::text_right(canvas, row.moved(W - PAD, 5), value, Theme::DIM, Gfx::SMALL);
}
