#include "lib/gfx/raster_text.h"

#include "lib/base/utf8.h"
#include "lib/gfx/pixel_runs.h"

namespace {

void draw_glyph(Raster& raster, const WideRect& box, std::span<const uint8_t> coverage, Color color) {
    const Rect part = raster.visible(box);
    if (part.empty())
        return;
    for (int y = part.top(), bottom = part.bottom(); y < bottom; ++y) {
        const uint8_t* row = &coverage[(y - box.y) * box.w + part.left() - box.x];
        PixelRuns::paint_through(raster.at(part.left(), y), row, part.width(), color);
    }
}

} // namespace

int64_t RasterText::text(Raster& raster, WidePoint place, std::string_view text, Color color, const Gfx::Font& font,
                         Gfx::Pace pace) {
    // Held this far off, a glyph's box still lies as far outside, and adding its offsets cannot overflow.
    static constexpr int64_t REACH = int64_t{1} << 62;
    const auto held = [](int64_t at) { return std::clamp(at, -REACH, REACH); };
    const int limit = raster.clip_rect().right();
    int64_t pen = place.x;
    Gfx::Pacer pacer(pace);
    for (const Utf8::Character& character : Utf8::Characters(text)) {
        const Gfx::Glyph& glyph = font.glyph_for(character.code);
        const WideRect box{held(pen) + glyph.x_offset, held(place.y) + glyph.y_offset, glyph.width, glyph.height};
        draw_glyph(raster, box, font.coverage(glyph), color);
        // Only now, because a glyph can reach left of its pen: a pixel must not depend on where the clip ends.
        if (pen >= limit)
            break;
        pen += glyph.advance;
        pacer.count();
    }
    return pen;
}
