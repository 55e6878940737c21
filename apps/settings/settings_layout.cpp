/*
 * Places the settings window's controls for one client size and scroll offset, and finds the
 * control at a point. The constructor wraps the thumbnails and swatches into grids, pushes the
 * parts below them down by the rows gained, and then shifts all of it up by the clamped scroll.
 * The other methods derive their rectangles from those results, so drawing and hit testing agree.
 * The footer stands outside the scrolled sections.
 */
#include "apps/settings/settings_layout.h"

#include "lib/base/numbers.h"

using enum SettingsControl::Kind;

namespace {

using Row = SettingsLayout::ClockRow;

constexpr int SEGMENT_W = 90, SWITCH_W = 52, STEPPER_W = 36, ZONE_NAME_W = 108, ABOUT_W = 140;
constexpr int THUMBNAIL_GAP = 10, SWATCH_GAP = 16, NAME_ROOM = 24, LINE_H = 24, BOTTOM_MARGIN = 16;
// Of the accent's name beside the swatches: the widest name.
constexpr int ACCENT_NAME_W = 80;
// Of the footer's lines: any less shows too little of them to be worth it.
constexpr int LEAST_FOOTER_TEXT = 60;

// The tops while the thumbnails fit in one row; the constructor adds the height of further rows.
constexpr int THUMBNAILS_TOP = 52, ACCENTS_TOP = 204;

// As many as fit between the margins, at least one.
CellGrid wrapped(Point origin, Size cell, int gap, int count, int room) {
    // The last column needs no gap after it, hence the extra gap in the room: cells of 100 with
    // gaps of 10 fit three times into 320, as 330 / 110 is 3.
    const int columns = std::clamp((room + gap) / (cell.width + gap), 1, count);
    return {origin, cell, gap, columns, ceil_div(count, columns)};
}

} // namespace

SettingsLayout::SettingsLayout(Size client, int scroll) : client_(Rect::of(client)) {
    const int room = client.width - 2 * MARGIN;
    thumbnails_ = wrapped({MARGIN, THUMBNAILS_TOP}, {THUMBNAIL.width, THUMBNAIL.height + NAME_ROOM}, THUMBNAIL_GAP,
                          count_of(Wallpapers::NAMES), room);
    // What the grid takes beyond a single row, so 0 when all thumbnails fit side by side.
    const int below_thumbnails = thumbnails_.bounds().bottom() - (THUMBNAILS_TOP + THUMBNAIL.height + NAME_ROOM);
    swatches_ =
        wrapped({MARGIN, ACCENTS_TOP + below_thumbnails}, SWATCH, SWATCH_GAP, count_of(Preferences::ACCENTS), room);
    // Needs swatches_ in place, as accent_name_beside() reads it. A name that doesn't fit beside
    // them costs another line of 24.
    const int below_swatches =
        swatches_.bounds().bottom() - (swatches_.origin.y + SWATCH.height) + (accent_name_beside() ? 0 : LINE_H);
    clock_top_ = CLOCK_TOP + below_thumbnails + below_swatches;
    // top_of() builds on clock_top_, so the height must be taken before the scroll is subtracted
    // from it.
    content_height_ = top_of(Row::ZONE) + CONTROL_H + (time_beside() ? 0 : LINE_H + 6) + BOTTOM_MARGIN;

    // Content shorter than the sections gives 0, so nothing scrolls.
    const int most = std::max(content_height_ - sections().height(), 0);
    scroll_ = std::clamp(scroll, 0, most);
    thumbnails_ = thumbnails_.moved_to(thumbnails_.origin.moved(0, -scroll_));
    swatches_ = swatches_.moved_to(swatches_.origin.moved(0, -scroll_));
    clock_top_ -= scroll_;
}

bool SettingsLayout::accent_name_beside() const {
    // Compares horizontal positions only, so the answer is the same before and after the scroll is
    // applied.
    return swatches_.rows == 1 && swatches_.bounds().right() + 8 + ACCENT_NAME_W <= client_.right() - MARGIN / 2;
}

Rect SettingsLayout::thumbnail_name(int index) const {
    // The 8 pixels of distance and 16 of height use up the NAME_ROOM of 24 that each grid cell
    // reserves.
    return thumbnail(index).inset(-4, 0).moved(0, THUMBNAIL.height + 8).top_strip(16);
}

Rect SettingsLayout::accent_name() const {
    const Rect grid = swatches_.bounds();
    if (accent_name_beside())
        return Rect::between(grid.right() + 8, grid.top() + 7, client_.right() - MARGIN / 2, grid.top() + 7 + 16);
    return between_margins(grid.bottom() + 8, 16);
}

int SettingsLayout::top_of(ClockRow row) const {
    // Stacked rows are taller by one line, as the label then stands above its control and not to
    // its left.
    return clock_top_ + 34 + ordinal(row) * (stacked() ? ROW_H + LINE_H : ROW_H);
}

Rect SettingsLayout::row_label(ClockRow row) const {
    const int top = top_of(row) + 7;
    return Rect::between(MARGIN, top, stacked() ? client_.right() - MARGIN : CONTROL_X - 8, top + 16);
}

namespace {

Rect in_row(const SettingsLayout& layout, bool stacked, Row row, int indent, int width) {
    const int left = stacked ? SettingsLayout::MARGIN : SettingsLayout::CONTROL_X;
    const int top = layout.top_of(row) + (stacked ? LINE_H + 2 : 0);
    return Rect::at(left + indent, top, width, SettingsLayout::CONTROL_H);
}

} // namespace

Rect SettingsLayout::zone_name() const {
    return in_row(*this, stacked(), Row::ZONE, STEPPER_W, ZONE_NAME_W);
}

Rect SettingsLayout::time_line() const {
    const Rect later = rect({ZONE_LATER});
    if (time_beside())
        return Rect::between(later.right() + MARGIN, later.top(), client_.right(), later.bottom());
    // The 6 and LINE_H are the same as in content_height_; changed here alone, the line could be
    // cut off at the end of the scroll.
    return Rect::between(MARGIN, later.bottom() + 6, client_.right(), later.bottom() + 6 + LINE_H);
}

Rect SettingsLayout::footer_text() const {
    const Rect text = Rect::between(MARGIN, footer().top() + 12, rect({ABOUT}).left() - 12, footer().bottom() - 12);
    // Too narrow a footer yields an empty rectangle.
    return text.width() >= LEAST_FOOTER_TEXT ? text : Rect{};
}

Rect SettingsLayout::rect(SettingsControl control) const {
    const bool stack = stacked();
    switch (control.kind) {
    case FORMAT_24: return in_row(*this, stack, Row::FORMAT, 0, SEGMENT_W);
    case FORMAT_12: return in_row(*this, stack, Row::FORMAT, SEGMENT_W, SEGMENT_W);
    case SECONDS: return in_row(*this, stack, Row::SECONDS, 0, SWITCH_W).inset(0, 2);
    case ZONE_EARLIER: return in_row(*this, stack, Row::ZONE, 0, STEPPER_W);
    // The zone's name lies between the steppers: 0 to 36, 36 to 144, then this one to 180.
    case ZONE_LATER: return in_row(*this, stack, Row::ZONE, STEPPER_W + ZONE_NAME_W, STEPPER_W);
    case ABOUT: return footer().inset(MARGIN, (FOOTER_H - CONTROL_H) / 2).right_strip(ABOUT_W);
    case WALLPAPER: return thumbnail(control.index);
    case ACCENT: return swatches_.rect(control.index);
    }
    return {};
}

std::optional<SettingsControl> SettingsLayout::control_at(Point point) const {
    // Tested before the sections, since the button lies in the footer and would be ruled out by
    // the next check.
    if (rect({ABOUT}).contains(point))
        return SettingsControl{ABOUT};
    // Scrolled controls keep their rectangles outside the visible part, where they must not be
    // hit.
    if (!sections().contains(point))
        return std::nullopt;
    for (const auto kind : {FORMAT_24, FORMAT_12, SECONDS, ZONE_EARLIER, ZONE_LATER})
        if (rect({kind}).contains(point))
            return SettingsControl{kind};
    for (int index = 0; index < count_of(Wallpapers::NAMES); ++index)
        if (thumbnail(index).contains(point))
            return SettingsControl{WALLPAPER, index};
    // The last row of the grid may have cells without an accent: eight in rows of three would
    // leave index 8 empty.
    if (const auto index = swatches_.index_at(point); index && *index < count_of(Preferences::ACCENTS))
        return SettingsControl{ACCENT, *index};
    return std::nullopt;
}
