/*
 * Carries out the drawing calls of Canvas by passing the canvas's own raster to the shape, text,
 * image and blur functions, which thus share its pixels and clip. A few calls are built from
 * others: button() draws a rounded box and then centres its label, text_center() works out a place
 * for text(), and copy_area() goes through blit_part() to blit(). The order in button() matters,
 * since the box would otherwise cover the label.
 */
#include "lib/gfx/canvas.h"

#include "lib/base/error.h"
#include "lib/gfx/box_blur.h"
#include "lib/gfx/raster_shapes.h"
#include "lib/gfx/raster_text.h"
#include "lib/gfx/theme.h"

namespace {

// The weight is out of 256: under the pointer a channel of 100 becomes (100 * 225 + 255 * 31) >> 8
// = 118.
constexpr int BUTTON_RADIUS = 7, HOT_BUTTON_WEIGHT = 31;

template <typename Pixel>
std::span<Pixel> row_of(std::span<Pixel> pixels, Size size, int y) {
    // The test comes first because subspan() past the end of a span is undefined behaviour.
    if (y < 0 || y >= size.height)
        throw IndexError("row {} lies outside a canvas of {} rows", y, size.height);
    return pixels.subspan(y * size.width, size.width);
}

} // namespace

std::span<Color> Canvas::row(int y) {
    return row_of(px(), size(), y);
}

std::span<const Color> Canvas::row(int y) const {
    return row_of(px(), size(), y);
}

void Canvas::rrect(const WideRect& area, int64_t radius, Color color, Gfx::Pace pace) {
    RasterShapes::rrect(raster_, area, radius, color, pace);
}

void Canvas::rrect_line(const WideRect& area, int64_t radius, Color color) {
    RasterShapes::rrect_line(raster_, area, radius, color);
}

void Canvas::circle(WidePoint center, int64_t radius, Color color, Gfx::Pace pace) {
    RasterShapes::circle(raster_, center, radius, color, pace);
}

void Canvas::shadow(const WideRect& area, int radius, int size, int alpha) {
    RasterShapes::shadow(raster_, area, radius, size, alpha);
}

void Canvas::line(WidePoint from, WidePoint to, Color color) {
    RasterShapes::line(raster_, from, to, color);
}

void Canvas::tri(WidePoint a, WidePoint b, WidePoint c, Color color) {
    RasterShapes::tri(raster_, a, b, c, color);
}

int64_t Canvas::text(WidePoint place, std::string_view text, Color color, FontId font, Gfx::Pace pace) {
    return RasterText::text(raster_, place, text, color, Gfx::font(font), pace);
}

// The halves round down, so an odd spare pixel goes to the right and below. A box of any 64-bit size centres exactly.
int64_t Canvas::text_center(const WideRect& box, std::string_view text, Color color, FontId font, Gfx::Pace pace) {
    // With 100 of room and 31 taken, the start is 34 past the edge. Text of 15 in a room of 10
    // gives floor(-5 / 2) = -3, so it starts 3 before the edge.
    const auto start = [](int64_t edge, int64_t room, int taken) {
        return saturate<int64_t>(edge + floor_div(Wide{room} - taken, Wide{2}));
    };
    return this->text({start(box.x, box.w, text_w(text, font, pace)), start(box.y, box.h, font_h(font))}, text, color,
                      font, pace);
}

int64_t Canvas::button(const WideRect& box, std::string_view label, ButtonOptions options, Gfx::Pace pace) {
    const Color base = options.primary ? Theme::accent() : Theme::PANEL;
    rrect(box, BUTTON_RADIUS, options.hot ? Gfx::mix256(base, Gfx::WHITE, HOT_BUTTON_WEIGHT) : base);
    // A label wider than the box is not cut to it, and the answer is what text() gives, not the
    // box's edge.
    return text_center(box, label, options.primary ? Theme::on_accent(Theme::TEXT) : Theme::TEXT, Gfx::UI, pace);
}

void Canvas::blit(const Canvas& source, Point place, const BlitOptions& options) {
    RasterImages::blit(raster_, source.raster_, place, options);
}

void Canvas::blit_part(const Canvas& source, Point place, Rect part, int alpha, bool per_pixel) {
    // These are bare values, so their order must follow the fields of BlitOptions.
    blit(source, place, {part.left(), part.top(), part.width(), part.height(), alpha, per_pixel});
}

void Canvas::blit_round(const Canvas& source, Point place, int radius, RoundCorners which) {
    RasterImages::blit_round(raster_, source.raster_, place, radius, which);
}

void Canvas::copy_area(const Canvas& source, Rect area) {
    blit_part(source, area.origin(), area);
}

void Canvas::copy_area_round(const Canvas& source, const WideRect& area, int64_t radius) {
    RasterImages::copy_round(raster_, source.raster_, area, radius);
}

void Canvas::scale(const Canvas& source, const WideRect& area) {
    RasterImages::scale(raster_, source.raster_, area);
}

void Canvas::blur(int radius) {
    box_blur(raster_, radius);
}
