#include "apps/files/files_layout.h"

#include "apps/files/file_preview.h"

namespace {

constexpr int SIDEBAR_W = 184, NARROW_SIDEBAR_W = 52, NARROW_W = 640;
constexpr int TOOLBAR_H = 60, HEADER_H = 28, STATUS_H = 30, LOWEST_WITH_STATUS = 220;
constexpr int TOOL_TOP = 14, TOOL_H = 32, TOOL_W = 76, TOOL_MIN_W = 32, TOOL_GAP = 8;
constexpr int SEARCH_ROOM = 420, SEARCH_W = 200, SEARCH_MIN_W = 100;
constexpr int PREVIEW_W = 320, MIN_LIST_W = 220, SIZE_COLUMN_W = 80;
constexpr Size DIALOG_SIZE{340, 160}, DIALOG_BUTTON{96, 34};

} // namespace

FilesLayout::FilesLayout(Size client, bool preview_open) : narrow(client.width < NARROW_W) {
    const Rect window = Rect::of(client);
    sidebar = window.left_strip(narrow ? NARROW_SIDEBAR_W : SIDEBAR_W);
    filters = {.origin = {10, narrow ? 16 : 64},
               .cell = {sidebar.width() - 20, 34},
               .gap = 6,
               .rows = count_of(FileCatalog::FILTERS)};

    const Rect main = window.inset(sidebar.width(), 0, 0, 0);
    const bool has_search = main.width() >= SEARCH_ROOM;
    const int tool_room = main.width() - 2 * MARGIN - (has_search ? SEARCH_MIN_W + TOOL_GAP : 0);
    toolbar = main.top_strip(TOOLBAR_H);
    tools = {.origin = {main.left() + MARGIN, TOOL_TOP},
             .cell = {std::clamp(tool_room / count_of(TOOL_LABELS) - TOOL_GAP, TOOL_MIN_W, TOOL_W), TOOL_H},
             .gap = TOOL_GAP,
             .columns = count_of(TOOL_LABELS)};
    if (has_search) {
        const Rect rest =
            Rect::between(tools.bounds().right() + TOOL_GAP, TOOL_TOP, main.right() - MARGIN, TOOL_TOP + TOOL_H);
        search = rest.right_strip(std::clamp(rest.width(), SEARCH_MIN_W, SEARCH_W));
    }

    if (client.height >= LOWEST_WITH_STATUS)
        status = main.bottom_strip(STATUS_H);
    const Rect body = main.inset(0, TOOLBAR_H, 0, status ? STATUS_H : 0);
    if (const int width = std::min(PREVIEW_W, main.width() / 2); preview_open && main.width() - width >= MIN_LIST_W)
        preview = body.right_strip(width);
    list = body.inset(0, HEADER_H, preview ? preview->width() : 0, 0);
    titles = list.moved(0, -HEADER_H).with_height(HEADER_H);

    dialog = window.centered(DIALOG_SIZE);
    cancel_button = Rect::at({dialog.right() - 220, dialog.bottom() - 52}, DIALOG_BUTTON);
    delete_button = cancel_button.moved(DIALOG_BUTTON.width + 8, 0);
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
        return {titles.right_strip(SIZE_COLUMN_W).contains(point) ? SIZE_TITLE : NAME_TITLE};
    const int row = files.first_row() + (point.y - list.top()) / ROW_H;
    return list.contains(point) && row < files.size() ? FilesPart{ROW, row} : FilesPart();
}

FilesPart FilesLayout::dialog_part_at(Point point) const {
    using enum FilesPart::Kind;
    if (cancel_button.contains(point))
        return {CANCEL};
    return {delete_button.contains(point) ? DELETE : NOWHERE};
}
