#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "lib/gfx/font_data.h"
#include "lib/gfx/pace.h"

// The six built-in faces, and the two lines of the taskbar's clock.
enum class FontId { UI, BOLD, MONO, SMALL, TITLE, HUGE, CLOCK_TIME, CLOCK_DATE };

namespace Gfx {

using enum FontId;
using FontData::Glyph;

// The glyph row that is drawn for every character the fonts lack.
constexpr int QUESTION_MARK = '?' - FontData::FIRST_ASCII;
constexpr int MOBILE_FONT_PERCENT = 75, MOBILE_CLOCK_PERCENT = 50;

// A character's glyph row, which is the same in every font.
int glyph(char32_t code);

// One anti-aliased bitmap font: the metrics of every glyph row and the coverage bytes that they point into.
class Font {
public:
    using Metrics = std::array<Glyph, FontData::GLYPH_COUNT>;

    // Raises IndexError if a glyph's box lies outside the bitmap.
    Font(int ascent, int line_height, const Metrics& metrics, std::vector<uint8_t> bitmap);

    // A copy at another size, box-filtered.
    static Font scaled(const Font& source, int percent);

    int ascent() const { return ascent_; }
    int line_height() const { return line_height_; }
    const Metrics& metrics() const { return metrics_; }
    std::span<const uint8_t> bitmap() const { return bitmap_; }

    const Glyph& glyph_for(char32_t code) const { return metrics_[glyph(code)]; }
    // The glyph's box, row by row: 0 is nothing and 255 full ink.
    std::span<const uint8_t> coverage(const Glyph& glyph) const {
        return bitmap().subspan(glyph.bitmap_offset, glyph.width * glyph.height);
    }

private:
    int ascent_, line_height_;
    Metrics metrics_;
    std::vector<uint8_t> bitmap_;
};

// The six faces at their full size.
std::span<const Font> fonts();
// The font to draw with, which is a smaller one in mobile mode. A number that is no font id raises ArgumentError.
const Font& font(FontId id);
// One of the six faces at 1 to 100 percent, made on first use and kept.
const Font& scaled_font(FontId id, int percent);

// The sum of the advances. A bad byte counts as "?".
int text_width(std::string_view text, FontId font = UI, Pace pace = nullptr);
int line_height(FontId font = UI);

// Mobile mode is for screens too small for the full sizes.
bool mobile();
void set_mobile(bool enabled);

} // namespace Gfx
