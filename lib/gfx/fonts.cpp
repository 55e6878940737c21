// The built-in fonts, and the choice between their full and their mobile sizes.

#include <cstring>
#include <map>

#include "lib/base/bytes.h"
#include "lib/base/numbers.h"
#include "lib/base/utf8.h"
#include "lib/gfx/embedded.h"
#include "lib/gfx/font.h"

namespace Gfx {
namespace {

constexpr int MAX_PERCENT = 100;

bool mobile_mode = false;

std::vector<Font> load_fonts(ByteView data) {
    std::vector<Font> loaded;
    while (!data.empty()) {
        FontData::Header header;
        // Bitmaps differ in length, so a header may start at any address; memcpy reads it whatever
        // its alignment. Each pass drops at least a header from the front, which ends the loop.
        std::memcpy(&header, data.data(), sizeof header);
        const ByteView bitmap = data.subspan(sizeof header, header.bitmap_size);
        loaded.emplace_back(header.ascent, header.line_height, header.glyphs, ByteVector(bitmap.begin(), bitmap.end()));
        data = data.subspan(sizeof header + bitmap.size());
    }
    return loaded;
}

const Font& full_size(FontId id) {
    if (id < UI || id > HUGE)
        throw ArgumentError("no font has the id {}", ordinal(id));
    return fonts()[ordinal(id)];
}

const Font& for_this_screen(FontId id, int mobile_percent) {
    return mobile_mode ? scaled_font(id, mobile_percent) : full_size(id);
}

} // namespace

std::span<const Font> fonts() {
    // Loaded on the first call and kept until the program ends, so references into it stay valid.
    static const std::vector<Font> loaded = load_fonts(Bytes::of(Embedded::FONTS_BIN));
    return loaded;
}

const Font& font(FontId id) {
    switch (id) {
    case CLOCK_TIME: return for_this_screen(BOLD, MOBILE_CLOCK_PERCENT);
    case CLOCK_DATE: return for_this_screen(SMALL, MOBILE_CLOCK_PERCENT);
    default: return for_this_screen(id, MOBILE_FONT_PERCENT);
    }
}

const Font& scaled_font(FontId id, int percent) {
    // A map does not move its entries and none is erased here, so references handed out survive
    // later insertions.
    static std::map<std::pair<FontId, int>, Font> made;
    if (const auto found = made.find({id, percent}); found != made.end())
        return found->second;
    if (percent < 1 || percent > MAX_PERCENT)
        throw ArgumentError("a font scales to 1..{} percent, not {}", MAX_PERCENT, percent);
    // Scaled from the full size, not from font(), so that percentages do not compound in mobile
    // mode.
    return made.emplace(std::pair(id, percent), Font::scaled(full_size(id), percent)).first->second;
}

int text_width(std::string_view text, FontId id, Pace pace) {
    const Font& face = font(id);
    // Summed in 64 bits, so that a very long text saturates instead of overflowing an int.
    int64_t width = 0;
    Pacer pacer(pace);
    for (const Utf8::Character& character : Utf8::Characters(text)) {
        width += face.glyph_for(character.code).advance;
        pacer.count();
    }
    return saturate<int>(width);
}

int line_height(FontId id) {
    return font(id).line_height();
}

bool mobile() {
    return mobile_mode;
}

// A reference got from font() before the switch keeps its old size, so ask again afterwards.
void set_mobile(bool enabled) {
    mobile_mode = enabled;
}

} // namespace Gfx
