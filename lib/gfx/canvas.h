#pragma once

#include <string_view>

#include "lib/gfx/gfx.h"
#include "lib/gfx/raster.h"
#include "lib/gfx/raster_images.h"

struct ButtonOptions {
    bool hot = false;     // under the pointer
    bool primary = false; // in the accent colour
};

// The drawing interface of the whole system: windows, the back buffer, wallpapers and icons are all canvases.
// Drawing is cut to the clip, whatever the coordinates, and takes time only for what is left. Empty areas draw nothing.
class Canvas {
public:
    class ClipGuard;

    Canvas() = default;
    // Transparent unless a colour is given. A negative size, or one above Raster::MAX_PIXELS, raises ArgumentError.
    explicit Canvas(Size size, Color color = Gfx::TRANSPARENT) : raster_(size, color) {}
    Canvas(int width, int height, Color color = Gfx::TRANSPARENT) : raster_({width, height}, color) {}

    int w() const { return raster_.w(); }
    int h() const { return raster_.h(); }
    Size size() const { return raster_.size(); }
    Rect bounds() const { return raster_.bounds(); }
    const Raster& raster() const { return raster_; }

    // The pixels themselves, row by row. Writing to them bypasses the clip.
    std::span<Color> px() { return raster_.px(); }
    std::span<const Color> px() const { return raster_.px(); }
    // One row of them; IndexError if there is no such row.
    std::span<Color> row(int y);
    std::span<const Color> row(int y) const;

    // Replaces the clip.
    void clip(Rect area) { raster_.clip(area); }
    void noclip() { clip(bounds()); }
    // Narrows the clip to its part inside the area for as long as the guard lives.
    ClipGuard clipped(Rect area);
    Rect clip_rect() const { return raster_.clip_rect(); }
    bool inside_clip(int x, int y) const { return clip_rect().contains(x, y); }

    // 0 outside the canvas.
    Color get(int x, int y) const { return raster_.get(x, y); }
    // The coverage scales the colour's own alpha.
    void plot(int x, int y, Color color, int coverage = 255) { raster_.plot(x, y, color, coverage); }
    void pixel(int x, int y, Color color) { plot(x, y, color); }
    // Makes every pixel opaque, whatever the clip.
    void clear(Color color) { raster_.clear(color); }

    void fill(Rect area, Color color) { raster_.fill(area, color); }
    void grad(Rect area, Color from, Color to, GradientOptions options = {}) {
        grad(WideRect::from(area), from, to, options);
    }
    // As far off as 64 bits reach.
    void grad(const WideRect& area, Color from, Color to, GradientOptions options = {}) {
        raster_.grad(area, from, to, options);
    }
    void rrect(Rect area, int radius, Color color) { rrect(WideRect::from(area), radius, color); }
    void rrect_line(Rect area, int radius, Color color) { rrect_line(WideRect::from(area), radius, color); }
    // Far off, the sums of a few of the numbers still fit in 64 bits.
    // A program's call passes a pace (gfx/pace.h).
    void rrect(const WideRect& area, int64_t radius, Color color, Gfx::Pace pace = nullptr);
    void rrect_line(const WideRect& area, int64_t radius, Color color);
    void circle(WidePoint center, int64_t radius, Color color, Gfx::Pace pace = nullptr);
    // Black that fades over `size` pixels around the rounded area, from `alpha` at its edge; nothing under it.
    void shadow(Rect area, int radius, int size, int alpha) { shadow(WideRect::from(area), radius, size, alpha); }
    void shadow(const WideRect& area, int radius, int size, int alpha);
    // Anti-aliased, with both ends included. Lines and triangles may reach anywhere that 64 bits do.
    void line(WidePoint from, WidePoint to, Color color);
    void tri(WidePoint a, WidePoint b, WidePoint c, Color color);

    // The place is the top of the line. All three answer the x after the text, or where it left the clip, as far off
    // as 64 bits reach. A program's call passes a pace (gfx/pace.h).
    int64_t text(WidePoint place, std::string_view text, Color color, FontId font = Gfx::UI, Gfx::Pace pace = nullptr);
    int64_t text_center(const WideRect& box, std::string_view text, Color color, FontId font = Gfx::UI,
                        Gfx::Pace pace = nullptr);
    int64_t text_center(Rect box, std::string_view text, Color color, FontId font = Gfx::UI) {
        return text_center(WideRect::from(box), text, color, font);
    }
    int64_t button(Rect box, std::string_view label, ButtonOptions options = {}) {
        return button(WideRect::from(box), label, options);
    }
    // Far off, the sums of a few of the numbers still fit in 64 bits.
    int64_t button(const WideRect& box, std::string_view label, ButtonOptions options = {}, Gfx::Pace pace = nullptr);
    static int text_w(std::string_view text, FontId font = Gfx::UI, Gfx::Pace pace = nullptr) {
        return Gfx::text_width(text, font, pace);
    }
    static int font_h(FontId font = Gfx::UI) { return Gfx::line_height(font); }

    void draw(const Canvas& source, Point place) { blit(source, place); }
    void draw_alpha(const Canvas& source, Point place) { blit(source, place, {.per_pixel = true}); }
    void blit(const Canvas& source, Point place, const BlitOptions& options = {});
    void blit_part(const Canvas& source, Point place, Rect part, int alpha = 255, bool per_pixel = false);
    void blit_round(const Canvas& source, Point place, int radius, RoundCorners which);
    // The area of the source, to the same place here.
    void copy_area(const Canvas& source, Rect area);
    void copy_area_round(const Canvas& source, Rect area, int radius) {
        copy_area_round(source, WideRect::from(area), radius);
    }
    // The area may lie anywhere that 64 bits reach.
    void copy_area_round(const Canvas& source, const WideRect& area, int64_t radius);
    // All of the source, stretched smoothly over the area and made opaque. The area may lie anywhere that 64 bits
    // reach.
    void scale(const Canvas& source, Rect area) { scale(source, WideRect::from(area)); }
    void scale(const Canvas& source, const WideRect& area);
    // Softens every pixel, whatever the clip. A negative radius raises ArgumentError.
    void blur(int radius);

    // The same with bare numbers.
    void clip(int x, int y, int w, int h) { clip(Rect::at(x, y, w, h)); }
    void fill(int x, int y, int w, int h, Color color) { fill(Rect::at(x, y, w, h), color); }
    void grad(int x, int y, int w, int h, Color from, Color to, GradientOptions options = {}) {
        grad(Rect::at(x, y, w, h), from, to, options);
    }
    void rrect(int x, int y, int w, int h, int radius, Color color) { rrect(Rect::at(x, y, w, h), radius, color); }
    void rrect_line(int x, int y, int w, int h, int radius, Color color) {
        rrect_line(Rect::at(x, y, w, h), radius, color);
    }
    void circle(int x, int y, int radius, Color color) { circle({x, y}, radius, color); }
    void shadow(int x, int y, int w, int h, int radius, int size, int alpha) {
        shadow(Rect::at(x, y, w, h), radius, size, alpha);
    }
    void line(int x0, int y0, int x1, int y1, Color color) { line({x0, y0}, {x1, y1}, color); }
    void tri(int x0, int y0, int x1, int y1, int x2, int y2, Color color) { tri({x0, y0}, {x1, y1}, {x2, y2}, color); }
    int text(int x, int y, std::string_view text, Color color, FontId font = Gfx::UI) {
        return this->text({x, y}, text, color, font);
    }
    int text_center(int x, int y, int w, int h, std::string_view text, Color color, FontId font = Gfx::UI) {
        return text_center(Rect::at(x, y, w, h), text, color, font);
    }
    int button(int x, int y, int w, int h, std::string_view label, ButtonOptions options = {}) {
        return button(Rect::at(x, y, w, h), label, options);
    }
    void draw(const Canvas& source, int x, int y) { draw(source, {x, y}); }
    void draw_alpha(const Canvas& source, int x, int y) { draw_alpha(source, {x, y}); }
    void blit(const Canvas& source, int x, int y, const BlitOptions& options = {}) { blit(source, {x, y}, options); }
    void blit_round(const Canvas& source, int x, int y, int radius, RoundCorners which) {
        blit_round(source, {x, y}, radius, which);
    }
    void copy_area(const Canvas& source, int x, int y, int w, int h) { copy_area(source, Rect::at(x, y, w, h)); }
    void copy_area_round(const Canvas& source, int x, int y, int w, int h, int radius) {
        copy_area_round(source, Rect::at(x, y, w, h), radius);
    }
    void scale(const Canvas& source, int x, int y, int w, int h) { scale(source, Rect::at(x, y, w, h)); }

private:
    Raster raster_;
};

// Puts back the clip that a canvas had before Canvas::clipped().
class [[nodiscard]] Canvas::ClipGuard {
public:
    ClipGuard(Canvas& canvas, Rect area) : canvas_(canvas), previous_(canvas.clip_rect()) {
        canvas.clip(previous_.intersection(area));
    }
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;
    ~ClipGuard() { canvas_.clip(previous_); }

private:
    Canvas& canvas_;
    Rect previous_;
};

inline Canvas::ClipGuard Canvas::clipped(Rect area) {
    return {*this, area};
}
