/*
 * Turns the layout and the scene into pixels. Static functions work out the texts of the status,
 * list and detail as Drawn values, already cut and placed; the drawing methods paint the
 * backgrounds and then hand those texts to put(). texts() uses the same helpers without a canvas,
 * so its report agrees with the screen as long as its loops and those of draw_list() and
 * draw_detail() are changed together. Canvas, layout, field, list and detail are held by reference
 * and must outlive the painter. List and detail must be scrolled to their new place beforehand,
 * since painting starts from their top().
 */
#include "apps/vovu/vovu_painter.h"

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/net/capture/packet_detail.h"
#include "lib/net/capture/packet_dissector.h"
#include "lib/ui/ui.h"

namespace {

constexpr Color BACKGROUND = 0xFF14151D;
// move_list() repaints strips of this width at both sides, so the blended corners and the
// scrollbar must fit within it.
constexpr int PANEL_RADIUS = 8, HINT_LINE_H = 20;
// Wrapped to the detail area's width; a low area loses the end of it first.
constexpr std::string_view HINT =
    "Click a frame, or press ↑ ↓, for its headers and bytes. Type to filter: dns, tcp, 80, 10.0.2.2, in, out. "
    "F5 pauses, F6 pings the gateway, Ctrl+L empties the list, End follows the newest, Ctrl+C copies the chosen frame.";

// Text in the fixed-width font, cut to its room by characters with an ellipsis; nothing where not one fits.
void add_mono(std::vector<VovuPainter::Drawn>& texts, std::string name, Point place, std::string_view text, int room,
              Color color) {
    // With characters 8 pixels wide, a room of 70 fits 8: a text of 12 keeps its first 7 and the
    // ellipsis. A column that the layout gave no room has 0 here and adds no text.
    const int fits = room / UI::mono_w();
    if (fits < 1 || text.empty())
        return;
    std::string shown(text);
    if (Utf8::length(text) > fits)
        shown = std::string(Utf8::first(text, fits - 1)).append(UI::ELLIPSIS);
    // The box spans the whole room, not just the width of the words.
    texts.push_back(
        {std::move(name), Rect::at(place, {room, Canvas::font_h(Gfx::MONO)}), std::move(shown), Gfx::MONO, color});
}

} // namespace

std::string VovuPainter::status(const Scene& scene) {
    // A pause is told first, so that a complaint cut to a small window leaves it in sight.
    if (const std::string& problem = scene.list.filter().problem(); !problem.empty())
        return (scene.paused ? "Paused. The filter does not know “" : "The filter does not know “") + problem + "”.";
    // The list says why it is empty; the status is short enough for a small window, and tells a pause there too.
    if (!scene.has_card)
        return scene.paused ? "No network card, paused" : "No network card";
    return fmt::format("{} of {} frames, {}", scene.list.rows().size(), scene.list.taken_count(),
                       scene.paused ? "paused" : "listening");
}

// The fill wipes the whole bar, so field, buttons, chips and status must follow it.
void VovuPainter::draw_bar() {
    canvas_.fill(layout_.bar, Theme::WINDOW);
    scene_.field.draw(canvas_, layout_.field, {.focused = true});
    for (const auto& [label, box] : layout_.buttons) {
        const std::string_view shown = shown_label(label, scene_.paused);
        // Hover is compared with the label, not with the word shown, so the button stays hot when
        // "Pause" turns into "Resume". The two differ just then, which is also what makes the
        // button primary.
        canvas_.button(box, shown, {.hot = label == scene_.hover, .primary = shown != label});
    }
    if (!layout_.chips.empty())
        draw_chips();
    draw_status();
}

// A chip is lit by what the field says, however it got there: "DNS" typed by hand lights the DNS
// chip, while "dns 53" lights none.
void VovuPainter::draw_chips() {
    const std::string words = Text::downcase(Text::strip(scene_.field.text()));
    for (const Chip& chip : layout_.chips)
        chip.draw(canvas_, {.chosen = VovuLayout::chip_words(chip.label) == words, .hot = chip.label == scene_.hover});
}

void VovuPainter::draw_status() {
    const auto& area = layout_.status;
    if (!area)
        return;
    // Needed even after draw_bar(): without chips the status line begins 8 pixels above the bar's
    // bottom edge and is 24 high, so its lower 16 pixels lie outside the bar's fill. Called alone,
    // it wipes the former count.
    canvas_.fill(*area, Theme::WINDOW);
    if (const auto text = status_text(layout_, scene_))
        put({*text});
}

// Shared by draw_status() and texts(), so both place and cut the status alike.
std::optional<VovuPainter::Drawn> VovuPainter::status_text(const VovuLayout& layout, const Scene& scene) {
    const auto& area = layout.status;
    if (!area)
        return std::nullopt;
    const std::string text = status(scene);
    std::string shown = UI::ellipsis(text, area->width(), Gfx::SMALL);
    // Aligned right by the width of the uncut text. In an area from 368 to 568, a text 150 wide
    // starts at 418; one 260 wide is held to 200 and starts at 368, the left edge, even if the cut
    // words end short of the right one.
    const Point place{area->right() - std::min(Canvas::text_w(text, Gfx::SMALL), area->width()), area->top() + 5};
    return Drawn{"status", Rect::at(place, {Canvas::text_w(shown, Gfx::SMALL), Canvas::font_h(Gfx::SMALL)}),
                 std::move(shown), Gfx::SMALL, scene.list.filter().problem().empty() ? Theme::DIM : Theme::YELLOW};
}

// Unlike draw_list(), this takes in the rows outside a clip too, and it has their frames described
// on the way.
std::vector<VovuPainter::Drawn> VovuPainter::texts(const VovuLayout& layout, const Scene& scene) {
    std::vector<Drawn> texts;
    if (const auto text = status_text(layout, scene))
        texts.push_back(*text);
    add_titles(layout, texts);
    const FrameList& list = scene.list;
    const int total = count_of(list.rows());
    if (total == 0)
        texts.push_back(empty_list_text(layout, scene));
    // An empty list needs no return above: with a total of 0 the loop ends at once.
    for (int i = list.top(); i < std::min(list.top() + layout.list_rows, total); ++i)
        add_row(layout, *list.rows()[i], i - list.top(), texts);
    if (!layout.detail)
        return texts;
    const int first = scene.detail.top(), lines = count_of(scene.detail.lines());
    if (lines == 0)
        add_hint(*layout.detail, texts);
    for (int line = first; line < std::min(first + layout.detail_rows, lines); ++line)
        add_detail_line(scene, detail_line(layout, scene, line), line, texts);
    return texts;
}

// The panel wipes the former rows and scrollbar, so the order is panel, header strip, titles, then
// rows.
void VovuPainter::draw_list() {
    draw_panel(layout_.list);
    canvas_.rrect(layout_.list.top_strip(VovuLayout::HEAD_H), PANEL_RADIUS, Theme::PANEL);
    std::vector<Drawn> texts;
    add_titles(layout_, texts);
    put(texts);

    const FrameList& list = scene_.list;
    if (list.rows().empty())
        return put({empty_list_text(layout_, scene_)});
    const int total = count_of(list.rows());
    for (int i = list.top(); i < std::min(list.top() + layout_.list_rows, total); ++i) {
        const Rect row = row_line(layout_, i - list.top());
        // Saves describing and drawing frames that the clip would hide. In move_list() this leaves
        // just the new rows for the lower area, though the side strips still meet each row.
        if (!row.intersects(canvas_.clip_rect()))
            continue;
        // Compared by entry and not by row number, so the mark follows its frame when rows shift.
        // It is filled before the row's text, which it would otherwise cover.
        if (list.rows()[i] == list.chosen())
            canvas_.fill(row, Theme::SELECTION);
        texts.clear();
        add_row(layout_, *list.rows()[i], i - list.top(), texts);
        put(texts);
    }
    UI::scrollbar(canvas_, layout_.rows_area(), list.top(), layout_.list_rows, total);
}

// With 10 rows in view and 3 new frames, rows_up is 3 and rows_kept 7: 140 pixel lines move up by
// 60, and the lowest 60 are painted anew. The canvas must still hold the list as last painted in
// the same layout, and the kept rows may have changed nothing but their place, since their middle
// is not redrawn.
void VovuPainter::move_list(int rows_up, int rows_kept) {
    const Rect rows = layout_.rows_area();
    const int moved = rows_up * VovuLayout::ROW_H;
    // From top to bottom, because the source lies below the target: a line is read before a later
    // step overwrites it. This needs rows_up to be positive.
    for (int y = rows.top(); y < rows.top() + rows_kept * VovuLayout::ROW_H; ++y) {
        const auto from = canvas_.row(y + moved).subspan(rows.left(), rows.width());
        std::ranges::copy(from, canvas_.row(y).subspan(rows.left(), rows.width()).begin());
    }
    const Rect below = rows.inset(0, rows_kept * VovuLayout::ROW_H, 0, 0);
    // The copy also dragged the corners and the scrollbar along, hence the side strips. Each pass
    // paints the list under a clip that confines it to one area.
    for (const Rect area : {below, rows.left_strip(PANEL_RADIUS), rows.right_strip(PANEL_RADIUS)}) {
        const auto clip = canvas_.clipped(area);
        draw_list();
    }
}

// Counted from the first row in view: row 3 lies 60 pixels below the top of the rows. The inset
// keeps the selection off the panel's edge.
Rect VovuPainter::row_line(const VovuLayout& layout, int row) {
    return layout.rows_area().top_strip(VovuLayout::ROW_H).inset(2, 0).moved(0, row * VovuLayout::ROW_H);
}

void VovuPainter::add_titles(const VovuLayout& layout, std::vector<Drawn>& texts) {
    for (const VovuLayout::Column& column : layout.columns)
        add_mono(texts, std::string(column.title), layout.title_box(column).origin(), column.title, column.room,
                 Theme::DIM);
}

// Describing comes first, as the cells then copy the frame's protocol and summary; it takes a
// frame that it may change, so the reference is not const.
void VovuPainter::add_row(const VovuLayout& layout, CapturedFrame& frame, int row, std::vector<Drawn>& texts) {
    PacketDissector::describe(frame);
    // In the order of the layout's columns, since cells and columns are paired by index alone.
    const std::array<std::string, VovuLayout::COLUMNS> cells{std::to_string(frame.number),
                                                             frame.time(),
                                                             std::string(frame.way()),
                                                             frame.protocol,
                                                             PacketDissector::source_of(frame.bytes),
                                                             PacketDissector::destination_of(frame.bytes),
                                                             frame.summary};
    const int y = row_line(layout, row).top() + 2;
    // Below a window width of 640 the address columns have no room, and add_mono() skips their
    // cells.
    for (size_t i = 0; i < cells.size(); ++i)
        add_mono(texts, fmt::format("row {} {}", row, layout.columns[i].title), {layout.columns[i].x, y}, cells[i],
                 layout.columns[i].room, protocol_color(frame.protocol));
}

// A missing card outranks the filter, and the filter is blamed only once frames were taken.
VovuPainter::Drawn VovuPainter::empty_list_text(const VovuLayout& layout, const Scene& scene) {
    std::string_view text = "No frames yet. Press F6 to ping the gateway, or open Weather.";
    if (!scene.has_card)
        text = NO_CARD;
    else if (scene.list.taken_count() > 0)
        text = "No frame fits the filter.";
    const Rect area = layout.rows_area().inset(12, 10);
    std::string shown = UI::ellipsis(text, area.width());
    const Rect box = Rect::at(area.origin(), {Canvas::text_w(shown), Canvas::font_h()});
    return {"empty list", box, std::move(shown), Gfx::UI, Theme::DIM};
}

void VovuPainter::draw_detail() {
    if (!layout_.detail)
        return;
    const Rect area = *layout_.detail;
    draw_panel(area);
    const int first = scene_.detail.top(), total = count_of(scene_.detail.lines());
    std::vector<Drawn> texts;
    if (total == 0) {
        add_hint(area, texts);
        return put(texts);
    }
    for (int line = first; line < std::min(first + layout_.detail_rows, total); ++line)
        add_detail_line(scene_, detail_line(layout_, scene_, line), line, texts);
    put(texts);
    UI::scrollbar(canvas_, area, first, layout_.detail_rows, total);
}

Rect VovuPainter::detail_line(const VovuLayout& layout, const Scene& scene, int line) {
    return layout.detail->inset(10, VovuLayout::DETAIL_PADDING, 14, 0)
        .moved(0, (line - scene.detail.top()) * VovuLayout::LINE_H);
}

// Splits the line by characters into a label and the rest, which are coloured apart. A header line
// has its own label width. Names count from the first line in view.
void VovuPainter::add_detail_line(const Scene& scene, Rect area, int line, std::vector<Drawn>& texts) {
    const std::string& text = scene.detail.lines()[line];
    const bool header = scene.detail.is_header(line);
    const int label = header ? PacketDetail::LABEL : PacketDetail::OFFSET_COLUMN, indent = label * UI::mono_w();
    const std::string name = fmt::format("detail line {}", line - scene.detail.top());
    // The label part has no more characters than its column, so it never takes more room.
    add_mono(texts, name + " label", area.origin(), Utf8::first(text, label), std::min(area.width(), indent),
             header ? Theme::accent_light() : Theme::FAINT);
    // In an area narrower than the indent this room is negative, and add_mono() adds nothing.
    add_mono(texts, name, area.origin().moved(indent, 0), Utf8::from(text, label), area.width() - indent,
             header ? Theme::TEXT : Theme::DIM);
}

void VovuPainter::add_hint(Rect area, std::vector<Drawn>& texts) {
    const Point first = area.origin().moved(14, 12);
    const auto lines = UI::wrap_to(HINT, area.width() - 32);
    // A line whose box would reach the area's bottom edge is left out, and so are all after it.
    for (int index = 0; index < count_of(lines); ++index) {
        const Point place = first.moved(0, index * HINT_LINE_H);
        // In an area 80 high, lines at 12, 32 and 52 pass, the last ending at 72; the next would
        // end at 92.
        if (place.y + HINT_LINE_H >= area.bottom())
            break;
        texts.push_back({fmt::format("hint line {}", index),
                         Rect::at(place, {Canvas::text_w(lines[index]), Canvas::font_h()}), lines[index], Gfx::UI,
                         Theme::DIM});
    }
}

// The soft corners are blended, so each repaint would harden them if the window's colour were not put back first.
void VovuPainter::draw_panel(Rect area) {
    // A corner pixel half covered would hold half of the panel's colour after one painting and
    // three quarters after two.
    canvas_.fill(area.left_strip(PANEL_RADIUS), Theme::WINDOW);
    canvas_.fill(area.right_strip(PANEL_RADIUS), Theme::WINDOW);
    canvas_.rrect(area, PANEL_RADIUS, BACKGROUND);
}

// Neither cuts nor clears: the texts must fit already, and the caller has painted what lies behind
// them.
void VovuPainter::put(const std::vector<Drawn>& texts) {
    for (const Drawn& text : texts)
        canvas_.text(text.box.origin(), text.text, text.color, text.font);
}
