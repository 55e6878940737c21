#include "apps/vovu/vovu_painter.h"

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/net/capture/packet_detail.h"
#include "lib/net/capture/packet_dissector.h"
#include "lib/ui/ui.h"

namespace {

constexpr Color BACKGROUND = 0xFF14151D;
constexpr int PANEL_RADIUS = 8, HINT_LINE_H = 20, HINT_CHARACTER_W = 7, NARROWEST_HINT = 20;
constexpr std::string_view HINT =
    "Click a frame, or press ↑ ↓, for its headers and bytes. Type to filter: dns, tcp, 80, 10.0.2.2, in, out. "
    "F5 pauses, F6 pings the gateway, Ctrl+L empties the list, End follows the newest, Ctrl+C copies the chosen frame.";

} // namespace

std::string VovuPainter::status(const Scene& scene) {
    if (const std::string& problem = scene.list.filter().problem(); !problem.empty())
        return "The filter does not know “" + problem + "”.";
    if (!scene.has_card)
        return std::string(NO_CARD);
    return fmt::format("{} of {} frames, {}", scene.list.rows().size(), scene.list.taken_count(),
                       scene.paused ? "paused" : "listening");
}

void VovuPainter::draw_bar() {
    canvas_.fill(layout_.bar, Theme::WINDOW);
    scene_.field.draw(canvas_, layout_.field, {.focused = true});
    for (const auto& [label, box] : layout_.buttons) {
        const bool resumes = label == VovuLayout::PAUSE && scene_.paused;
        canvas_.button(box, resumes ? "Resume" : label, {.hot = label == scene_.hover, .primary = resumes});
    }
    if (!layout_.chips.empty())
        draw_chips();
}

void VovuPainter::draw_chips() {
    const std::string words = Text::downcase(Text::strip(scene_.field.text()));
    for (const Chip& chip : layout_.chips)
        chip.draw(canvas_, {.chosen = VovuLayout::chip_words(chip.label) == words, .hot = chip.label == scene_.hover});

    draw_status();
}

void VovuPainter::draw_status() {
    const auto& area = layout_.status;
    if (!area)
        return;
    canvas_.fill(*area, Theme::WINDOW);
    const std::string text = status(scene_);
    const Point place{area->right() - std::min(Canvas::text_w(text, Gfx::SMALL), area->width()), area->top() + 5};
    UI::text_fit(canvas_, place, text, area->width(),
                 scene_.list.filter().problem().empty() ? Theme::DIM : Theme::YELLOW, Gfx::SMALL);
}

void VovuPainter::draw_list() {
    draw_panel(layout_.list);
    canvas_.rrect(layout_.list.top_strip(VovuLayout::HEAD_H), PANEL_RADIUS, Theme::PANEL);
    for (const VovuLayout::Column& column : layout_.columns)
        mono(layout_.title_box(column).origin(), column.title, column.room, Theme::DIM);

    const FrameList& list = scene_.list;
    if (list.rows().empty())
        return draw_empty_list();
    const int total = count_of(list.rows());
    Rect row = layout_.rows_area().top_strip(VovuLayout::ROW_H).inset(2, 0);
    for (int i = list.top(); i < std::min(list.top() + layout_.list_rows, total);
         ++i, row = row.moved(0, VovuLayout::ROW_H)) {
        if (!row.intersects(canvas_.clip_rect()))
            continue;
        if (list.rows()[i] == list.chosen())
            canvas_.fill(row, Theme::SELECTION);
        draw_row(*list.rows()[i], row.top() + 2);
    }
    UI::scrollbar(canvas_, layout_.rows_area(), list.top(), layout_.list_rows, total);
}

void VovuPainter::move_list(int rows_up, int rows_kept) {
    const Rect rows = layout_.rows_area();
    const int moved = rows_up * VovuLayout::ROW_H;
    for (int y = rows.top(); y < rows.top() + rows_kept * VovuLayout::ROW_H; ++y) {
        const auto from = canvas_.row(y + moved).subspan(rows.left(), rows.width());
        std::ranges::copy(from, canvas_.row(y).subspan(rows.left(), rows.width()).begin());
    }
    const Rect below = rows.inset(0, rows_kept * VovuLayout::ROW_H, 0, 0);
    for (const Rect area : {below, rows.left_strip(PANEL_RADIUS), rows.right_strip(PANEL_RADIUS)}) {
        const auto clip = canvas_.clipped(area);
        draw_list();
    }
}

void VovuPainter::draw_row(CapturedFrame& frame, int y) {
    PacketDissector::describe(frame);
    const std::array<std::string, VovuLayout::COLUMNS> texts{std::to_string(frame.number),
                                                             frame.time(),
                                                             std::string(frame.way()),
                                                             frame.protocol,
                                                             PacketDissector::source_of(frame.bytes),
                                                             PacketDissector::destination_of(frame.bytes),
                                                             frame.summary};
    for (size_t i = 0; i < texts.size(); ++i)
        mono({layout_.columns[i].x, y}, texts[i], layout_.columns[i].room, protocol_color(frame.protocol));
}

void VovuPainter::draw_empty_list() {
    std::string_view text = "No frames yet. Press F6 to ping the gateway, or open Weather.";
    if (!scene_.has_card)
        text = NO_CARD;
    else if (scene_.list.taken_count() > 0)
        text = "No frame fits the filter.";
    const Rect area = layout_.rows_area().inset(12, 10);
    UI::text_fit(canvas_, area.origin(), text, area.width(), Theme::DIM);
}

void VovuPainter::draw_detail() {
    if (!layout_.detail)
        return;
    const Rect area = *layout_.detail;
    draw_panel(area);
    const int first = scene_.detail.top(), total = count_of(scene_.detail.lines());
    if (total == 0)
        return draw_hint(area);
    const Rect first_line = area.inset(10, VovuLayout::DETAIL_PADDING, 14, 0);
    for (int line = first; line < std::min(first + layout_.detail_rows, total); ++line)
        draw_detail_line(first_line.moved(0, (line - first) * VovuLayout::LINE_H), line);
    UI::scrollbar(canvas_, area, first, layout_.detail_rows, total);
}

void VovuPainter::draw_detail_line(Rect area, int line) {
    const std::string& text = scene_.detail.lines()[line];
    const bool header = scene_.detail.is_header(line);
    const int label = header ? PacketDetail::LABEL : PacketDetail::OFFSET_COLUMN, indent = label * UI::mono_w();
    mono(area.origin(), Utf8::first(text, label), area.width(), header ? Theme::accent_light() : Theme::FAINT);
    mono(area.origin().moved(indent, 0), Utf8::from(text, label), area.width() - indent,
         header ? Theme::TEXT : Theme::DIM);
}

void VovuPainter::draw_hint(Rect area) {
    Point place = area.origin().moved(14, 12);
    for (const std::string& line : UI::wrap(HINT, std::max((area.width() - 32) / HINT_CHARACTER_W, NARROWEST_HINT))) {
        if (place.y + HINT_LINE_H < area.bottom())
            canvas_.text(place, line, Theme::DIM);
        place.y += HINT_LINE_H;
    }
}

// The soft corners are blended, so each repaint would harden them if the window's colour were not put back first.
void VovuPainter::draw_panel(Rect area) {
    canvas_.fill(area.left_strip(PANEL_RADIUS), Theme::WINDOW);
    canvas_.fill(area.right_strip(PANEL_RADIUS), Theme::WINDOW);
    canvas_.rrect(area, PANEL_RADIUS, BACKGROUND);
}

void VovuPainter::mono(Point place, std::string_view text, int room, Color color) {
    const int fits = room / UI::mono_w();
    if (fits < 1 || !Rect::at(place.x, place.y, room, Canvas::font_h(Gfx::MONO)).intersects(canvas_.clip_rect()))
        return;
    if (Utf8::length(text) <= fits)
        canvas_.text(place, text, color, Gfx::MONO);
    else
        canvas_.text(place, std::string(Utf8::first(text, fits - 1)).append(UI::ELLIPSIS), color, Gfx::MONO);
}
