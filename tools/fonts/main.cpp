// render_fonts DEJAVU_FOLDER FONTS.BIN FONTS.JSON
//
// Renders the six built-in fonts: once in the layout of lib/gfx/font_data.h for the image, and once as JSON for the
// system tests, with each row of a glyph's coverage in hexadecimal.

#include <fstream>

#include "lib/base/error.h"
#include "lib/base/text.h"
#include "lib/gfx/font_data.h"
#include "tools/fonts/symbols.h"
#include "tools/fonts/typeface.h"

namespace {

// A fixed advance replaces the one the font file gives; without it each glyph keeps its own.
struct Recipe {
    std::string_view name, file;
    int pixels;
    std::optional<int> fixed_advance;
};

// In the order of FontId.
constexpr Recipe RECIPES[FontData::FONT_COUNT] = {
    {"UI", "DejaVuSans.ttf", 14},    {"BOLD", "DejaVuSans-Bold.ttf", 14},  {"MONO", "DejaVuSansMono.ttf", 14, 8},
    {"SMALL", "DejaVuSans.ttf", 12}, {"TITLE", "DejaVuSans-Bold.ttf", 22}, {"HUGE", "DejaVuSans.ttf", 56},
};

// The glyphs stand in the order of FontData::CODEPOINTS. Both output formats find a glyph's
// character by its index alone.
struct RenderedFont {
    std::string_view name;
    int ascent, line_height;
    std::vector<GlyphImage> glyphs;
};

// The box spans at least the advance, so that a scaled copy keeps its spacing, and ends with the line.
GlyphImage fitted(const GlyphImage& image, int advance, int line_height) {
    const Rect ink = image.box;
    // Ink from x = 2 to 9 with an advance of 10 gets a box from 0 to 10, while ink that starts
    // left of the pen keeps its negative left edge. Rows above -1 or below the line are cut off.
    // The added margin comes out as 0, since at() answers that outside the old box.
    const Rect box = Rect::between(std::min(ink.left(), 0), std::max(ink.top(), -1), std::max(ink.right(), advance),
                                   std::min(ink.bottom(), line_height));
    return GlyphImage::draw(advance, box, [&](int x, int y) { return image.at(x, y); });
}

// Tries the font file first, then a drawn symbol, and gives up on the whole run if a character has
// neither. Cell pieces replace whatever was found, so even they need a glyph from one of the first
// two sources.
RenderedFont render(const Recipe& recipe, std::string_view folder) {
    const Typeface face(fmt::format("{}/{}", folder, recipe.file), recipe.pixels);
    RenderedFont font{recipe.name, face.ascent(), face.line_height()};
    for (const char32_t code : FontData::CODEPOINTS) {
        auto image = face.render(code);
        if (!image)
            image = draw_symbol(code, face.render(U'■').value());
        if (!image)
            throw ArgumentError("{} lacks U+{:04X}", recipe.file, uint32_t{code});
        // The advance must be settled before the cell piece is drawn, because the piece has to
        // fill the final width of the cell.
        const int advance = recipe.fixed_advance.value_or(image->advance);
        if (auto piece = draw_cell_piece(code, advance, font.line_height, recipe.pixels))
            image = std::move(piece);
        font.glyphs.push_back(fitted(*image, advance, font.line_height));
    }
    return font;
}

std::string as_binary(const RenderedFont& font) {
    FontData::Header header{font.ascent, font.line_height};
    std::string bitmap;
    for (int row = 0; row < FontData::GLYPH_COUNT; ++row) {
        const auto& [advance, box, coverage] = font.glyphs[row];
        // The bitmap's size before the append is this glyph's offset. Glyphs of 40 and 24 bytes
        // get offsets 0 and 40, and the bitmap size ends at 64.
        header.glyphs[row] = {advance, box.left(), box.top(), box.width(), box.height(), count_of(bitmap)};
        bitmap.append(coverage.begin(), coverage.end());
    }
    header.bitmap_size = count_of(bitmap);
    // The header goes out as it lies in memory, so its padding and byte order are those of the
    // machine that runs this tool.
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + bitmap;
}

std::string as_json(const GlyphImage& glyph, char32_t code) {
    const Rect box = glyph.box;
    std::vector<std::string> rows;
    for (int y = box.top(); y < box.bottom(); ++y) {
        std::string digits;
        // Two digits a pixel, with the leading zero kept, so that a row has exactly twice as many
        // digits as the box has columns: coverages 0 and 255 give "00ff".
        for (int x = box.left(); x < box.right(); ++x)
            digits += fmt::format("{:02x}", glyph.at(x, y));
        rows.push_back('"' + digits + '"');
    }
    return fmt::format(R"({{"code": {}, "advance": {}, "x": {}, "y": {}, "width": {}, "rows": [{}]}})", uint32_t{code},
                       glyph.advance, box.left(), box.top(), box.width(), Text::join(rows, ", "));
}

std::string as_json(const RenderedFont& font) {
    std::vector<std::string> glyphs;
    for (int row = 0; row < FontData::GLYPH_COUNT; ++row)
        glyphs.push_back(as_json(font.glyphs[row], FontData::CODEPOINTS[row]));
    return fmt::format(R"({{"name": "{}", "ascent": {}, "line_height": {}, "glyphs": [{}]}})", font.name, font.ascent,
                       font.line_height, Text::join(glyphs, ",\n"));
}

void write_file(const char* path, std::string_view content) {
    std::ofstream file(path, std::ios::binary);
    // Flushing inside the test brings out errors that buffering would otherwise delay until the
    // destructor, where they would go unnoticed.
    if (!(file << content << std::flush))
        throw ArgumentError("cannot write {}", path);
}

void render_fonts(const char* folder, const char* binary_path, const char* json_path) {
    std::string binary;
    std::vector<std::string> json;
    for (const Recipe& recipe : RECIPES) {
        const RenderedFont font = render(recipe, folder);
        // The fonts follow one another without a separator, in the order of RECIPES; each header's
        // bitmap size tells where the next one starts.
        binary += as_binary(font);
        json.push_back(as_json(font));
    }
    // Nothing is written until every font is rendered, so a missing file or character leaves
    // existing outputs as they were.
    write_file(binary_path, binary);
    write_file(json_path, "[" + Text::join(json, ",\n") + "]\n");
}

} // namespace

int main(int count, char** arguments) {
    if (count != 4) {
        fmt::print(stderr, "usage: render_fonts DEJAVU_FOLDER FONTS.BIN FONTS.JSON\n");
        return 2;
    }
    // Errors thrown anywhere below end here as one line on stderr and exit code 1; code 2 is kept
    // for wrong usage.
    const auto failure = attempt([&] { render_fonts(arguments[1], arguments[2], arguments[3]); });
    if (failure)
        fmt::print(stderr, "render_fonts: {}\n", failure->message());
    return failure ? 1 : 0;
}
