/*
 * Paints one frame of a Files window from the layout, browser and pointer state handed to the
 * painter. draw() goes from the back to the front: background, sidebar, toolbar, titles and list,
 * then the preview, status bar and delete dialog when there are any. The static methods work out
 * texts and their places from a layout and a list alone, and the drawing methods paint those
 * results, so a caller without a painter gets the same geometry. Parts the layout left out are
 * skipped here, not squeezed in.
 */
#include "apps/files/files_painter.h"

#include "lib/base/text.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

namespace {

using enum FilesPart::Kind;

constexpr int MARGIN = FilesLayout::MARGIN, ROW_H = FilesLayout::ROW_H, RADIUS = 8;
constexpr Color CURRENT_FILTER = 0x26FFFFFF, HOT_FILTER = 0x14FFFFFF, HOT_ROW = 0x12FFFFFF;
constexpr std::string_view KEY_HINT = "Enter open   Space preview   F2 rename   Ctrl+D duplicate   Del delete";

} // namespace

// The order matters: the clear wipes what was there, and the delete dialog comes last so that it
// lies over everything else.
void FilesPainter::draw() {
    canvas_.clear(Theme::WINDOW);
    draw_sidebar();
    draw_toolbar();
    draw_titles();
    draw_list();
    if (layout_.preview)
        browser_.preview().draw(canvas_, *layout_.preview, is_hot({PREVIEW_CLOSE}));
    if (layout_.status)
        draw_status_bar(*layout_.status);
    if (browser_.deleting())
        draw_delete_dialog(*browser_.deleting());
}

void FilesPainter::draw_sidebar() {
    canvas_.fill(layout_.sidebar, Theme::PANEL);
    canvas_.fill(layout_.sidebar.right_strip(1), Theme::BORDER);
    if (layout_.sidebar_title)
        canvas_.text(MARGIN + 4, MARGIN + 4, "Files", Theme::TEXT, Gfx::TITLE);
    for (int index = 0; index < layout_.filters.count(); ++index)
        draw_filter(index);
}

// The index counts filters in the catalog, cells in the layout's grid and the list's current
// filter alike, so the three must keep one order.
void FilesPainter::draw_filter(int index) {
    const FileFilter& filter = FileCatalog::FILTERS[index];
    const Rect box = layout_.filters.rect(index);
    const bool current = index == list_.filter();
    const FontId font = filter_font(box);
    const int y = filter_text_top(box);
    // The current filter keeps its own fill under the pointer. The radius is held to half the
    // height, so a filter 12 high gets corners of 6 instead of 8.
    if (current || is_hot({FILTER, index}))
        canvas_.rrect(box, std::min(RADIUS, box.height() / 2), current ? CURRENT_FILTER : HOT_FILTER);
    if (current)
        canvas_.rrect(box.left(), y, 3, std::min(16, box.height()), 1, Theme::accent());
    // A narrow sidebar has no labels, so the glyph is centred in its box; otherwise glyphs and
    // labels start at fixed columns, 26 and 50.
    const int glyph_x = layout_.narrow ? box.centered({Canvas::text_w(filter.glyph, font), 0}).left() : 26;
    canvas_.text(glyph_x, y, filter.glyph, current ? Theme::accent() : Theme::DIM, font);
    // Bold marks the current filter only at the normal font; a filter low enough for small letters
    // keeps them, as bold ones might not fit.
    if (!layout_.narrow)
        canvas_.text(50, y, filter.label, current ? Theme::TEXT : Theme::DIM,
                     current && font == Gfx::UI ? Gfx::BOLD : font);
}

// The normal font needs its own height and 4 pixels more, or the small one is taken.
FontId FilesPainter::filter_font(Rect box) {
    return box.height() >= Canvas::font_h(Gfx::UI) + 4 ? Gfx::UI : Gfx::SMALL;
}

// A box of full height, 34, has its text 9 below the top; a lower one centres the line of
// whichever font filter_font() picks, so both methods must be given the same box.
int FilesPainter::filter_text_top(Rect box) {
    return box.height() >= FilesLayout::FILTER_H ? box.top() + 9
                                                 : box.top() + (box.height() - Canvas::font_h(filter_font(box))) / 2;
}

void FilesPainter::draw_toolbar() {
    for (int index = 0; index < layout_.tools.count(); ++index)
        draw_tool_button(index);
    if (layout_.search)
        browser_.search_field().draw(canvas_, *layout_.search,
                                     {.focused = browser_.is_searching(), .placeholder = "Search  (Ctrl+F)"});
    canvas_.fill(layout_.toolbar.bottom_strip(1), Theme::BORDER);
}

void FilesPainter::draw_tool_button(int index) {
    const Rect box = layout_.tools.rect(index);
    const std::string label = layout_.tool_label(index);
    // The cast relies on FilesTool and TOOL_LABELS listing the tools in the same order.
    const bool is_new = FilesTool(index) == FilesTool::NEW;
    // Every tool but New needs a file to work on, so with an empty list they are drawn disabled,
    // without a pressed or hovered look.
    if (!is_new && list_.names().empty()) {
        UI::disabled_button(canvas_, box, label);
        return;
    }
    Color color = is_new ? Theme::accent() : Theme::PANEL;
    // Pressed is tested before hovered, since a pressed button is usually under the pointer too
    // and would otherwise turn lighter, not darker.
    if (pointer_.pressed == FilesPart{TOOL, index})
        color = Gfx::mix(color, Gfx::BLACK, 0.2);
    else if (is_hot({TOOL, index}))
        color = Gfx::mix(color, Gfx::WHITE, 0.1);
    canvas_.rrect(box, RADIUS, color);
    canvas_.text_center(box, label, is_new ? Theme::on_accent(Theme::TEXT) : Theme::TEXT);
}

std::vector<UI::PlacedText> FilesPainter::title_texts(const FilesLayout& layout, const FileList& list,
                                                      FilesPart hover) {
    std::string name = "Name", size = "Size";
    (list.order().by_size ? size : name) += list.order().descending ? " ▼" : " ▲";
    // The insets line the titles up with the rows: names start at 8 for the slot and 50 within it,
    // which is 16 + 42, and sizes end 16 from the right edge, 8 for the slot and 8 within it.
    const Rect titles = layout.titles.inset(MARGIN + 42, 8, MARGIN, 0);
    const auto ink = [&](FilesPart::Kind part) { return hover == FilesPart{part} ? Theme::TEXT : Theme::FAINT; };
    std::vector<UI::PlacedText> texts{{"name title", titles.origin(), name, ink(NAME_TITLE), Gfx::SMALL}};
    if (layout.sizes_shown)
        texts.push_back({"size title",
                         {titles.right() - Canvas::text_w(size, Gfx::SMALL), titles.top()},
                         size,
                         ink(SIZE_TITLE),
                         Gfx::SMALL});
    return texts;
}

void FilesPainter::draw_titles() {
    for (const UI::PlacedText& text : title_texts(layout_, list_, pointer_.hover))
        text.draw(canvas_);
}

std::vector<FilesPainter::Row> FilesPainter::rows(const FilesLayout& layout, const FileList& list) {
    std::vector<Row> rows;
    const int first = list.first_row(), shown = layout.visible_rows();
    // The <= takes one row more than fits whole, to fill the strip left at the bottom. A list 362
    // high shows 10 whole rows of 36, and an eleventh with only its top 2 pixels in view.
    for (int row = first; row < list.size() && row <= first + shown; ++row) {
        const Rect slot = layout.list.top_strip(ROW_H).inset(8, 0).moved(0, (row - first) * ROW_H);
        const std::string& name = list.names()[row];
        const Point corner = slot.origin();
        std::optional<UI::PlacedText> size;
        // The right edge of the name's room: it moves left by the width of this row's size, or
        // stays by the slot's edge when sizes are left out.
        int size_x = slot.right() - 8;
        if (layout.sizes_shown) {
            const std::string text = FileCatalog::human_size(FileCatalog::size_of(name));
            size_x -= Canvas::text_w(text);
            size = UI::PlacedText{fmt::format("size {}", row), {size_x, corner.y + 10}, text, Theme::DIM};
        }
        // The cut name starts at 50 and may be name_w - 4 wide, so it ends at least MARGIN before
        // the size. The room itself starts 6 further left, which leaves the rename field a border
        // around its text.
        const int name_w = size_x - MARGIN - (corner.x + 46);
        rows.push_back(
            {.index = row,
             .slot = slot,
             .size = std::move(size),
             .name_room = Rect::at(corner.moved(44, 4), {name_w, ROW_H - 8}),
             .name = {fmt::format("name {}", row), corner.moved(50, 10), UI::ellipsis(name, name_w - 4), Theme::TEXT}});
    }
    return rows;
}

void FilesPainter::draw_list() {
    if (list_.names().empty())
        return draw_empty_list();
    // The clip holds until the method returns. It is needed because the last of the rows may reach
    // below the list.
    const auto clip = canvas_.clipped(layout_.list);
    for (const Row& row : rows(layout_, list_))
        draw_row(row);
    UI::scrollbar(canvas_, layout_.list, list_.first_row(), layout_.visible_rows(), list_.size());
}

void FilesPainter::draw_row(const Row& row) {
    // The whole name from the list, as row.name may have lost its end to an ellipsis and would
    // then fail the comparison with the file being renamed.
    const std::string& name = list_.names()[row.index];
    // Selection wins over hover, so the selected row looks the same under the pointer.
    if (row.index == list_.selected() || is_hot({ROW, row.index}))
        canvas_.rrect(row.slot.inset(0, 2), RADIUS, row.index == list_.selected() ? Theme::SELECTION : HOT_ROW);
    FileKind::of(name).draw_icon(canvas_, row.slot.origin().moved(10, 6));
    if (row.size)
        row.size->draw(canvas_);
    if (browser_.renaming() == name)
        browser_.rename_field().draw(canvas_, row.name_room, {.focused = true});
    else
        row.name.draw(canvas_);
}

void FilesPainter::draw_empty_list() {
    const std::string& query = browser_.search_field().text();
    const Rect box = layout_.list.inset(0, 0, 0, 20);
    canvas_.text_center(box, query.empty() ? "No files here yet" : "Nothing matches \"" + query + "\"", Theme::DIM);
    canvas_.text_center(box.moved(0, 24), "Ctrl+N makes a new file", Theme::FAINT, Gfx::SMALL);
}

// Cut with an ellipsis in a window too narrow for it.
std::string FilesPainter::status_summary(const FileList& list, Rect bar) {
    // The count and the bytes cover the listed files only, so they change with the filter and the
    // search.
    const std::string summary =
        fmt::format("{}  •  {}  •  {}", Text::counted(list.size(), "file"),
                    FileCatalog::human_size(FileCatalog::total_bytes(list.names())), Velmar::files().storage());
    return UI::ellipsis(summary, bar.width() - 2 * MARGIN, Gfx::SMALL);
}

void FilesPainter::draw_status_bar(Rect bar) {
    canvas_.fill(bar, Theme::PANEL);
    canvas_.fill(bar.top_strip(1), Theme::BORDER);
    const int summary_end =
        canvas_.text(bar.origin().moved(MARGIN, 8), status_summary(list_, bar), Theme::DIM, Gfx::SMALL);
    const int hint_x = bar.right() - MARGIN - Canvas::text_w(KEY_HINT, Gfx::SMALL);
    // The hint is drawn whole or not at all: it goes when less than a margin would part it from
    // the summary.
    if (hint_x > summary_end + MARGIN)
        canvas_.text(hint_x, bar.top() + 8, KEY_HINT, Theme::FAINT, Gfx::SMALL);
}

void FilesPainter::draw_delete_dialog(std::string_view name) {
    // The numbers are the places of the buttons in delete_dialog(), Cancel first, and must match
    // dialog_part_at().
    const std::optional<int> hot = is_hot({CANCEL})   ? std::optional(0)
                                   : is_hot({DELETE}) ? std::optional(1)
                                                      : std::nullopt;
    layout_.delete_dialog(name).draw(canvas_, hot);
}
