#include "lib/ui/ui.h"

#include <algorithm>

#include "lib/base/text.h"
#include "lib/base/utf8.h"

namespace {

constexpr int THUMB_WIDTH = 4, THUMB_MARGIN = 4, SHORTEST_THUMB = 20, LOWEST_SCROLL_AREA = 24;
constexpr Color THUMB_COLOR = 0x50FFFFFF;
constexpr int RING_GAP = 2;
constexpr std::string_view BULLET = "•", SPACED_BULLET = " •";

// The bytes of an over-long line that go into its first row: up to and with its last space, or a full row when that
// space stands just past the limit, where it then begins the next row.
size_t row_end(std::string_view line, size_t limit) {
    const size_t space = line.substr(0, limit + 1).rfind(' ');
    return space == std::string_view::npos || space == 0 ? limit : std::min(space + 1, limit);
}

// Its longest beginning that leaves room for the ellipsis after it.
std::string cut_with_ellipsis(std::string_view text, int64_t room, FontId font) {
    const int64_t left = saturate<int64_t>(Wide{room} - Gfx::text_width(UI::ELLIPSIS, font));
    const std::string_view kept = UI::fitting_beginning(text, left, font);
    return std::string(Text::rstrip(kept)).append(UI::ELLIPSIS);
}

} // namespace

int UI::mono_w() {
    return Gfx::text_width("M", Gfx::MONO);
}

// The width used so far is that of text already in memory, so it cannot overflow, where the room left could.
std::string_view UI::fitting_beginning(std::string_view text, int64_t room, FontId font) {
    size_t size = 0;
    int64_t used = 0;
    for (const Utf8::Character& character : Utf8::Characters(text)) {
        used += Gfx::text_width(character.bytes, font);
        if (used > room)
            break;
        size += character.bytes.size();
    }
    return text.substr(0, size);
}

std::string UI::ellipsis(std::string_view text, int64_t room, FontId font) {
    if (room >= 0 && fitting_beginning(text, room, font).size() == text.size())
        return std::string(text);
    return cut_with_ellipsis(text, room, font);
}

// Found by halves: the longer the end, the wider it is.
std::string_view UI::fitting_end(std::string_view text, int64_t room, FontId font) {
    int fewest = 0, most = Utf8::length(text);
    while (fewest < most) {
        const int middle = fewest + (most - fewest) / 2;
        if (Gfx::text_width(Utf8::from(text, middle), font) <= room)
            most = middle;
        else
            fewest = middle + 1;
    }
    return Utf8::from(text, most);
}

std::string UI::fit_hints(std::string_view text, int64_t room, FontId font) {
    if (Gfx::text_width(text, font) <= room)
        return std::string(text);
    // Each bullet ends the hints before it; the spaces around it belong to the separator.
    std::string_view first = text;
    std::string best;
    for (size_t bullet = text.find(BULLET); bullet != std::string_view::npos; bullet = text.find(BULLET, bullet + 1)) {
        const std::string_view kept = Text::rstrip(text.substr(0, bullet));
        if (kept.empty())
            break;
        if (first.size() == text.size())
            first = kept;
        const size_t next = std::min(text.find_first_not_of(' ', bullet + BULLET.size()), text.size());
        std::string shown = std::string(text.substr(0, next)).append(ELLIPSIS);
        if (Gfx::text_width(shown, font) > room)
            break;
        best = std::move(shown);
    }
    return best.empty() ? cut_with_ellipsis(first, room, font) : best;
}

int64_t UI::text_fit(Canvas& canvas, WidePoint place, std::string_view text, int64_t room, Color color, FontId font) {
    return canvas.text(place, ellipsis(text, room, font), color, font);
}

int UI::text_right(Canvas& canvas, Point corner, std::string_view text, Color color, FontId font) {
    const int left = saturate<int>(int64_t{corner.x} - Canvas::text_w(text, font));
    canvas.text(left, corner.y, text, color, font);
    return left;
}

std::vector<std::string> UI::wrap(std::string_view text, int columns) {
    std::vector<std::string> rows;
    if (text.empty())
        return rows;
    for (const std::string& line : Text::split_all(text, "\n"))
        wrap_line(Text::replace_all(line, "\t", "  "), columns, rows);
    if (rows.size() > 1 && rows.back().empty())
        rows.pop_back();
    return rows;
}

void UI::wrap_line(std::string_view line, int columns, std::vector<std::string>& rows) {
    columns = std::max(columns, 1);
    for (size_t limit; (limit = Utf8::offset_of(line, columns)) < line.size();) {
        const size_t end = row_end(line, limit);
        rows.emplace_back(Text::rstrip(line.substr(0, end)));
        line.remove_prefix(end);
    }
    rows.emplace_back(line);
}

std::vector<std::string> UI::wrap_to(std::string_view text, int room, FontId font) {
    const int space = Gfx::text_width(" ", font);
    std::vector<std::string> lines;
    int64_t line_width = 0;
    // A bullet between two hints goes where the line breaks, so that no line begins or ends with one.
    bool parted = false;
    for (std::string& word : Text::words(text)) {
        const int word_width = Gfx::text_width(word, font);
        line_width += int64_t{space} + word_width;
        if (lines.empty() || parted || line_width > room) {
            if (!lines.empty() && word == BULLET) {
                parted = true;
                continue;
            }
            if (!lines.empty() && lines.back().ends_with(SPACED_BULLET))
                lines.back().resize(lines.back().size() - SPACED_BULLET.size());
            parted = false;
            lines.push_back(std::move(word));
            line_width = word_width;
        } else {
            lines.back().append(" ").append(word);
        }
    }
    return lines;
}

// Worked out in wider numbers, so that an area anywhere that 64 bits reach puts the thumb where its numbers say.
std::optional<WideRect> UI::scrollbar_thumb(const WideRect& area, int first, int shown, int total) {
    if (total <= std::max(shown, 0) || area.h < LOWEST_SCROLL_AREA)
        return std::nullopt;
    const Wide track = Wide{area.h} - 2 * THUMB_MARGIN;
    const Wide length = std::max<Wide>(track * shown / total, SHORTEST_THUMB);
    const Wide top = Wide{area.y} + THUMB_MARGIN + floor_div((track - length) * first, Wide{total} - shown);
    // Ends beyond this reach are as far outside as the real ones, and the thumb's corners lie farther still.
    static constexpr Wide REACH = Wide{1} << 61;
    const auto held = [](Wide at) { return static_cast<int64_t>(std::clamp(at, -REACH, REACH)); };
    const int64_t left = held(Wide{area.x} + area.w - THUMB_MARGIN - THUMB_WIDTH), start = held(top);
    return WideRect{left, start, THUMB_WIDTH, held(top + length) - start};
}

void UI::scrollbar(Canvas& canvas, const WideRect& area, int first, int shown, int total) {
    if (const auto thumb = scrollbar_thumb(area, first, shown, total))
        canvas.rrect(*thumb, THUMB_WIDTH / 2, THUMB_COLOR);
}

LayoutBox UI::scrollbar_box(std::string name, Rect area, int first, int shown, int total) {
    const auto thumb = scrollbar_thumb(WideRect::from(area), first, shown, total);
    return {.kind = LayoutBox::Kind::CONTROL,
            .name = std::move(name),
            .rect = thumb ? Rect::at(saturate<int>(thumb->x), saturate<int>(thumb->y), saturate<int>(thumb->w),
                                     saturate<int>(thumb->h))
                          : Rect()};
}

// The ring's box and radius are held to what 64 bits hold; only a control within two pixels of their ends differs.
void UI::focus_ring(Canvas& canvas, const WideRect& control, int64_t radius) {
    const auto held = [](Wide number) { return saturate<int64_t>(number); };
    canvas.rrect_line({held(Wide{control.x} - RING_GAP), held(Wide{control.y} - RING_GAP),
                       held(Wide{control.w} + 2 * RING_GAP), held(Wide{control.h} + 2 * RING_GAP)},
                      held(Wide{radius} + RING_GAP), FOCUS);
}

int64_t UI::disabled_button(Canvas& canvas, const WideRect& box, std::string_view label) {
    canvas.rrect_line(box, CONTROL_RADIUS, Theme::BORDER);
    return canvas.text_center(box, label, Theme::FAINT);
}

Rect UI::PlacedText::box() const {
    return Rect::at(corner, {Canvas::text_w(text, font), Canvas::font_h(font)});
}

void UI::PlacedText::draw(Canvas& canvas) const {
    canvas.text(corner, text, color, font);
}

LayoutBox UI::PlacedText::told(std::string owner) const {
    return {.kind = LayoutBox::Kind::TEXT,
            .name = name,
            .rect = box(),
            .text = text,
            .font = font,
            .owner = std::move(owner)};
}
