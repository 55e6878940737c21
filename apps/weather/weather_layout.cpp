/*
 * Places the window's parts once, in the constructor, and answers questions about them afterwards.
 * The scroll offset is settled first and then subtracted from the top of everything but the footer
 * and the content area, so every stored or answered box is in window coordinates. Tiles and
 * message lines are worked out on demand from the sky's box and the tile count, so drawing and hit
 * tests share one geometry.
 */
#include "apps/weather/weather_layout.h"

#include "apps/weather/weather_station.h"
#include "lib/base/numbers.h"
#include "lib/ui/ui.h"

namespace {

constexpr int MARGIN = 16, GAP = 8, FIELD_H = 36, BUTTON_W = 96, CHIPS_TOP = 64, CHIP_H = 28;
constexpr int SKY_TOP = 106, SKY_H = 150, TILES_TOP = 268, TILE_H = 56, TILES_IN_A_ROW = 4, FOOTER_H = 24;
constexpr int LEAST_TILE_W = 110, TEXT_X = 190, PADDING = 12;

} // namespace

WeatherLayout::WeatherLayout(Size size, int wanted_scroll, Tiles tiles) {
    const Rect inner = Rect::of(size).inset(MARGIN, MARGIN, MARGIN, 0);
    footer = inner.bottom_strip(FOOTER_H);
    content = Rect::between(0, 0, size.width, footer.top() - 4);
    // One GAP is added because a row of n tiles has only n - 1 gaps: an inner width of 464 gives
    // 472 / 118 = 4 tiles, 463 gives 3.
    tiles_in_a_row = std::clamp((inner.width() + GAP) / (LEAST_TILE_W + GAP), 1, TILES_IN_A_ROW);
    content_height = tiles == Tiles::SHOWN ? TILES_TOP + ceil_div(TILE_COUNT, tiles_in_a_row) * (TILE_H + GAP)
                                           : SKY_TOP + SKY_H + GAP;
    // The inner max keeps the upper bound from going below 0 when everything fits, which
    // std::clamp does not allow.
    scroll = std::clamp(wanted_scroll, 0, std::max(content_height - content.height(), 0));

    const Rect top = inner.moved(0, -scroll).top_strip(FIELD_H);
    field = top.inset(0, 0, BUTTON_W + GAP, 0);
    button = top.right_strip(BUTTON_W);
    sky = Rect::at(MARGIN, SKY_TOP - scroll, inner.width(), SKY_H);
    chips = Chip::lay_out(WeatherStation::PLACES,
                          {.origin = {MARGIN, CHIPS_TOP - scroll}, .height = CHIP_H, .padding = 12, .gap = GAP});
    std::erase_if(chips, [&](const Chip& chip) { return chip.box.right() > inner.right(); });
}

Rect WeatherLayout::tile(int index) const {
    const int width = (sky.width() - (tiles_in_a_row - 1) * GAP) / tiles_in_a_row;
    // With four in a row, index 5 is column 1 of row 1, so its top is 268 + 64 = 332 less the
    // scroll.
    return Rect::at(MARGIN + index % tiles_in_a_row * (width + GAP),
                    TILES_TOP - scroll + index / tiles_in_a_row * (TILE_H + GAP), width, TILE_H);
}

bool WeatherLayout::shows_picture() const {
    return sky.width() - TEXT_X - PADDING >= LEAST_TEXT_COLUMN;
}

Rect WeatherLayout::text_column() const {
    return sky.inset(shows_picture() ? TEXT_X : PADDING + 8, 0, PADDING, 0);
}

std::vector<WeatherLayout::Line> WeatherLayout::message_lines(std::string_view message) const {
    const Rect room = sky.inset(PADDING);
    const int line_h = Canvas::font_h(MESSAGE_FONT), most = std::max(room.height() / line_h, 1);
    std::vector<std::string> words = UI::wrap_to(message, room.width(), MESSAGE_FONT);
    if (count_of(words) > most) {
        words.resize(most);
        // The "…" is added before cutting, so that a last line which would have fitted still shows
        // that words are missing.
        words.back() = UI::ellipsis(words.back() + "…", room.width(), MESSAGE_FONT);
    }
    std::vector<Line> lines;
    const Rect block = room.centered({room.width(), count_of(words) * line_h});
    for (int index = 0; index < count_of(words); ++index) {
        const Rect row = block.top_strip(line_h).moved(0, index * line_h);
        lines.push_back({words[index], row.centered({Canvas::text_w(words[index], MESSAGE_FONT), line_h})});
    }
    return lines;
}

std::string_view WeatherLayout::label_at(Point place) const {
    // Scrolled parts can have boxes that reach under the footer, where they are not drawn, so the
    // content area is tested first.
    if (!content.contains(place))
        return "";
    if (button.contains(place))
        return SHOW;
    for (const Chip& chip : chips)
        if (chip.box.contains(place))
            return chip.label;
    return "";
}
