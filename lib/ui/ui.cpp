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
std::string cut_with_ellipsis(std::string_view text, int64_t room, FontId font, Gfx::Pace pace = nullptr) {
    const int64_t left = saturate<int64_t>(Wide{room} - Gfx::text_width(UI::ELLIPSIS, font));
    const std::string_view kept = UI::fitting_beginning(text, left, font, pace);
    return std::string(Text::rstrip(kept)).append(UI::ELLIPSIS);
}

// The first word of the rest, which is taken off it with the spaces before it; empty once there are no more.
std::string_view next_word(std::string_view& rest) {
    const auto start = std::ranges::find_if_not(rest, Text::is_space);
    const auto end = std::find_if(start, rest.end(), Text::is_space);
    const std::string_view word(start, end);
    rest = {end, rest.end()};
    return word;
}

} // namespace

int UI::mono_w() {
    return Gfx::text_width("M", Gfx::MONO);
}

// The width used so far is that of text already in memory, so it cannot overflow, where the room left could.
std::string_view UI::fitting_beginning(std::string_view text, int64_t room, FontId font, Gfx::Pace pace) {
    size_t size = 0;
    int64_t used = 0;
    Gfx::Pacer pacer(pace);
    for (const Utf8::Character& character : Utf8::Characters(text)) {
        pacer.count();
        used += Gfx::text_width(character.bytes, font);
        if (used > room)
            break;
        size += character.bytes.size();
    }
    return text.substr(0, size);
}

std::string UI::ellipsis(std::string_view text, int64_t room, FontId font, Gfx::Pace pace) {
    if (room >= 0 && fitting_beginning(text, room, font, pace).size() == text.size())
        return std::string(text);
    return cut_with_ellipsis(text, room, font, pace);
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
    std::string line;
    wrap_each(text, columns, line, [&](std::string_view row) { rows.emplace_back(row); });
    return rows;
}

// A last line that is empty, after a line feed that ends the text, makes no row of its own.
void UI::wrap_each(std::string_view text, int columns, std::string& line, const TakeRow& take, Gfx::Pace pace) {
    if (text.empty())
        return;
    // One reference in the handler, which std::function then keeps without memory of its own: a paused caller's
    // frame may be dropped unwound.
    struct Counted {
        const TakeRow& take;
        Gfx::Pacer pacer;
        size_t rows = 0;
    } counting{take, Gfx::Pacer(pace, ROWS_PER_PACE)};
    const TakeRow counted = [&counting](std::string_view row) {
        ++counting.rows;
        counting.take(row);
        counting.pacer.count();
    };
    for (std::string_view rest = text;;) {
        const size_t feed = rest.find('\n');
        const std::string_view piece = rest.substr(0, feed);
        if (feed == std::string_view::npos && piece.empty() && counting.rows > 0)
            return;
        if (piece.find('\t') == std::string_view::npos) {
            wrap_line(piece, columns, counted);
        } else {
            line = Text::replace_all(piece, "\t", "  ");
            wrap_line(line, columns, counted);
        }
        if (feed == std::string_view::npos)
            return;
        rest.remove_prefix(feed + 1);
    }
}

void UI::wrap_line(std::string_view line, int columns, std::vector<std::string>& rows) {
    wrap_line(line, columns, [&](std::string_view row) { rows.emplace_back(row); });
}

void UI::wrap_line(std::string_view line, int columns, const TakeRow& take) {
    columns = std::max(columns, 1);
    for (size_t limit; (limit = Utf8::offset_of(line, columns)) < line.size();) {
        const size_t end = row_end(line, limit);
        take(Text::rstrip(line.substr(0, end)));
        line.remove_prefix(end);
    }
    take(line);
}

std::vector<std::string> UI::wrap_to(std::string_view text, int room, FontId font) {
    std::vector<std::string> lines;
    std::string line;
    wrap_to_each(text, room, font, line, [&](std::string_view made) { lines.emplace_back(made); });
    return lines;
}

// A line is handed over once the next one begins, since a bullet that ends it is then cut off.
void UI::wrap_to_each(std::string_view text, int room, FontId font, std::string& line, const TakeRow& take,
                      Gfx::Pace pace) {
    const int space = Gfx::text_width(" ", font);
    Gfx::Pacer pacer(pace, ROWS_PER_PACE);
    bool begun = false;
    int64_t line_width = 0;
    // A bullet between two hints goes where the line breaks, so that no line begins or ends with one.
    bool parted = false;
    for (std::string_view rest = text, word; !(word = next_word(rest)).empty(); pacer.count()) {
        const int word_width = Gfx::text_width(word, font, pace);
        line_width += int64_t{space} + word_width;
        if (!begun || parted || line_width > room) {
            if (begun && word == BULLET) {
                parted = true;
                continue;
            }
            if (begun) {
                if (line.ends_with(SPACED_BULLET))
                    line.resize(line.size() - SPACED_BULLET.size());
                take(line);
            }
            begun = true;
            parted = false;
            line.assign(word);
            line_width = word_width;
        } else {
            line.append(" ").append(word);
        }
    }
    if (begun)
        take(line);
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

int64_t UI::disabled_button(Canvas& canvas, const WideRect& box, std::string_view label, Gfx::Pace pace) {
    canvas.rrect_line(box, CONTROL_RADIUS, Theme::BORDER);
    return canvas.text_center(box, label, Theme::FAINT, Gfx::UI, pace);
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
