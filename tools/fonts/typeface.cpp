/*
 * Loads a font file through FreeType and turns its characters into coverage images measured from
 * the top of the line. The constructor sets the pixel size, on which the metrics and every
 * rendering depend. FreeType reuses one glyph slot per face, so render copies the pixels out
 * before it returns.
 */
#include "tools/fonts/typeface.h"

#include <freetype/freetype.h>

#include "lib/base/error.h"

namespace {

FT_Library start_freetype() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw Error("RuntimeError", "FreeType does not start");
    return library;
}

// FreeType measures in 64ths of a pixel.
int whole_pixels(FT_Pos length) {
    // Adding half a pixel rounds to the nearest: 100 is 1.56 pixels and gives 2.
    return static_cast<int>((length + 32) >> 6);
}

} // namespace

Typeface::Typeface(const std::string& path, int pixels) : library_(start_freetype(), FT_Done_FreeType) {
    if (FT_New_Face(library_.get(), path.c_str(), 0, &face_) != 0 || FT_Set_Pixel_Sizes(face_, 0, pixels) != 0)
        throw ArgumentError("cannot load {} at {} pixels", path, pixels);
}

int Typeface::ascent() const {
    return whole_pixels(face_->size->metrics.ascender);
}

int Typeface::line_height() const {
    return ascent() - whole_pixels(face_->size->metrics.descender);
}

std::optional<GlyphImage> Typeface::render(char32_t code) const {
    if (FT_Get_Char_Index(face_, code) == 0 || FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0)
        return std::nullopt;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // FreeType counts bitmap_top upward from the baseline. With an ascent of 13, a top of 10 lands
    // on row 3.
    const Rect box = Rect::at(slot->bitmap_left, ascent() - slot->bitmap_top, static_cast<int>(bitmap.width),
                              static_cast<int>(bitmap.rows));
    return GlyphImage::draw(whole_pixels(slot->advance.x), box, [&](int x, int y) {
        // Rows are pitch bytes apart, which can be more than the width.
        return bitmap.buffer[(y - box.top()) * bitmap.pitch + x - box.left()];
    });
}
