#include "apps/files/files_layout.h"

#include <ranges>
#include <span>

#include "apps/files/file_preview.h"
#include "lib/base/utf8.h"
#include "lib/desktop/keys_button.h"
#include "lib/desktop/window.h"
#include "lib/ui/ui.h"

namespace {

constexpr int SIDEBAR_W = 184, NARROW_SIDEBAR_W = 52, NARROW_W = 640;
constexpr int TOOLBAR_H = 60, HEADER_H = 28, STATUS_H = 30, LOWEST_WITH_STATUS = 220;
constexpr int TOOL_TOP = 14, TOOL_H = 32, TOOL_W = 76, TOOL_MIN_W = 32, TOOL_GAP = 8;
constexpr int SEARCH_ROOM = 420, SEARCH_W = 200, SEARCH_MIN_W = 100;
constexpr int PREVIEW_W = 320, MIN_LIST_W = 220, SIZE_COLUMN_W = 80;
constexpr Size DIALOG_SIZE{340, 160};
// A filter's full height with the gap under it, the least it shrinks to in a low window, and the room kept below the
// last one.
constexpr int FILTER_GAP = 6, FILTER_PITCH = FilesLayout::FILTER_H + FILTER_GAP, LEAST_FILTER_PITCH = 16;
constexpr int SIDEBAR_TITLE_H = 64, FILTERS_TOP = 16;
// A tool's label keeps this many letters before its ellipsis, or the tool is left out; and a row's name keeps this
// much room beside the room of a size, or the sizes are left out.
constexpr int TOOL_LETTERS_KEPT = 3, LEAST_NAME_W = 48, SIZE_ROOM = 60;

// The most tools, from the first, that fit whole in the room, each with a label that keeps its first letters.
CellGrid fitting_tools(Point origin, int room) {
    for (int count = count_of(FilesLayout::TOOL_LABELS); count > 0; --count) {
        const int width = std::clamp(room / count - TOOL_GAP, TOOL_MIN_W, TOOL_W);
        const CellGrid tools{.origin = origin, .cell = {width, TOOL_H}, .gap = TOOL_GAP, .columns = count};
        const bool labels_kept = std::ranges::all_of(std::span(FilesLayout::TOOL_LABELS).first(count), [&](auto label) {
            const std::string shown = UI::ellipsis(label, width - 8); // as tool_label() cuts it
            return shown == label || Utf8::length(shown) - 1 >= TOOL_LETTERS_KEPT;
        });
        if (labels_kept && tools.size().width <= room)
            return tools;
    }
    return {.origin = origin, .cell = {0, TOOL_H}, .columns = 0};
}

} // namespace

FilesLayout::FilesLayout(Size client, bool preview_open, Search search_state)
    : size(client), narrow(client.width < NARROW_W) {
    const Rect window = Rect::of(client);
    sidebar = window.left_strip(narrow ? NARROW_SIDEBAR_W : SIDEBAR_W);
    // A window too low for every filter at its full height drops the sidebar's title, then narrows the filters, so
    // that all of them stay in reach.
    const int filter_count = count_of(FileCatalog::FILTERS);
    const auto pitch_from = [&](int top) { return (client.height - top - FILTER_GAP) / filter_count; };
    sidebar_title = !narrow && pitch_from(SIDEBAR_TITLE_H) >= FILTER_PITCH;
    const int filters_top = sidebar_title ? SIDEBAR_TITLE_H : FILTERS_TOP;
    const int pitch = std::clamp(pitch_from(filters_top), LEAST_FILTER_PITCH, FILTER_PITCH);
    // Narrowed filters keep a line of small letters, and the gaps between them give way first.
    const int gap = std::clamp(pitch - Gfx::line_height(Gfx::SMALL), 1, FILTER_GAP);
    filters = {
        .origin = {10, filters_top}, .cell = {sidebar.width() - 20, pitch - gap}, .gap = gap, .rows = filter_count};

    const Rect main = window.inset(sidebar.width(), 0, 0, 0);
    const bool has_search = main.width() >= SEARCH_ROOM;
    const int tool_room = main.width() - 2 * MARGIN - (has_search ? SEARCH_MIN_W + TOOL_GAP : 0);
    toolbar = main.top_strip(TOOLBAR_H);
    tools = fitting_tools({main.left() + MARGIN, TOOL_TOP}, tool_room);
    const auto all_whole = [&] {
        return tools.count() == count_of(TOOL_LABELS) &&
               std::ranges::none_of(std::views::iota(0, tools.count()),
                                    [&](int index) { return tool_label(index).ends_with(UI::ELLIPSIS); });
    };
    // The tools that give way leave their keys to the button of keys, and so does the search box.
    if (!has_search && search_state == Search::OPEN) {
        tools = fitting_tools({}, 0);
        keys = Rect::at(main.right() - MARGIN - KeysButton::width(), TOOL_TOP, KeysButton::width(), TOOL_H);
        search = Rect::between(main.left() + MARGIN, TOOL_TOP, keys->left() - TOOL_GAP, TOOL_TOP + TOOL_H);
    } else if (!all_whole() || !has_search) {
        tools = fitting_tools({main.left() + MARGIN, TOOL_TOP}, tool_room - KeysButton::width() - TOOL_GAP);
        keys = Rect::at(tools.count() ? tools.bounds().right() + TOOL_GAP : main.left() + MARGIN, TOOL_TOP,
                        KeysButton::width(), TOOL_H);
    }
    if (has_search) {
        const int left = (keys ? keys->right() : tools.bounds().right()) + TOOL_GAP;
        const Rect rest = Rect::between(left, TOOL_TOP, main.right() - MARGIN, TOOL_TOP + TOOL_H);
        search = rest.right_strip(std::clamp(rest.width(), SEARCH_MIN_W, SEARCH_W));
    }

    if (client.height >= LOWEST_WITH_STATUS)
        status = main.bottom_strip(STATUS_H);
    // Without the status bar the list's last rows end above the grip in the window's corner.
    const Rect body =
        main.inset(0, TOOLBAR_H, 0, status ? STATUS_H : client.height - Window::grip_mark_in(client).top());
    if (const int width = std::min(PREVIEW_W, main.width() / 2); preview_open && main.width() - width >= MIN_LIST_W)
        preview = body.right_strip(width);
    list = body.inset(0, HEADER_H, preview ? preview->width() : 0, 0);
    titles = list.moved(0, -HEADER_H).with_height(HEADER_H);
    sizes_shown = list.width() - 2 * 8 - 46 - MARGIN - SIZE_ROOM >= LEAST_NAME_W;
}

FilesPart FilesLayout::part_at(Point point, const FileList& files) const {
    using enum FilesPart::Kind;
    // A filter's band is as wide as the sidebar, and the search box reaches to the window's edge.
    if (const auto index = filters.index_at({filters.origin.x, point.y}); index && sidebar.contains(point))
        return {FILTER, *index};
    if (search && search->inset(0, 0, -MARGIN, 0).contains(point))
        return {SEARCH};
    if (const auto index = tools.index_at(point))
        return {TOOL, *index};
    if (preview && FilePreview::close_button(*preview).contains(point))
        return {PREVIEW_CLOSE};
    if (titles.contains(point))
        return {sizes_shown && titles.right_strip(SIZE_COLUMN_W).contains(point) ? SIZE_TITLE : NAME_TITLE};
    const int row = files.first_row() + (point.y - list.top()) / ROW_H;
    return list.contains(point) && row < files.size() ? FilesPart{ROW, row} : FilesPart();
}

std::string FilesLayout::tool_label(int index) const {
    return UI::ellipsis(TOOL_LABELS[index], tools.cell.width - 8);
}

Dialog FilesLayout::delete_dialog(std::string_view name) const {
    return Dialog(
        {.name = "delete dialog",
         .lines = {{.text = "Delete this file?", .font = Gfx::BOLD, .advance = 28},
                   {.text = std::string(name), .color = Theme::DIM, .advance = 22, .wraps = false},
                   {.text = "This cannot be undone.", .font = Gfx::SMALL, .color = Theme::FAINT, .may_go = true}},
         .buttons = {{.name = "cancel", .label = "Cancel"}, {.name = "delete", .label = "Delete", .primary = true}},
         .size = DIALOG_SIZE},
        size, Window::grip_mark_in(size));
}

// Cancel is the first button, Delete the second.
FilesPart FilesLayout::dialog_part_at(Point point, std::string_view name) const {
    using enum FilesPart::Kind;
    const std::optional<int> button = delete_dialog(name).button_at(point);
    return {!button ? NOWHERE : *button == 0 ? CANCEL : DELETE};
}
