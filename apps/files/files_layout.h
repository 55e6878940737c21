#pragma once

#include "apps/files/file_list.h"
#include "lib/ui/cell_grid.h"
#include "lib/ui/dialog.h"

// What the pointer is over in a Files window. The index tells filters, tools and rows apart.
struct FilesPart {
    enum class Kind { NOWHERE, FILTER, TOOL, SEARCH, NAME_TITLE, SIZE_TITLE, ROW, PREVIEW_CLOSE, CANCEL, DELETE };

    Kind kind = Kind::NOWHERE;
    int index = 0;

    bool operator==(const FilesPart&) const = default;
};

enum class FilesTool { NEW, RENAME, DUPLICATE, DELETE };

// Where everything lies in a Files window of some size. What there is no room for is left out.
struct FilesLayout {
    static constexpr int MARGIN = 16, ROW_H = 36, FILTER_H = 34;
    static constexpr std::string_view TOOL_LABELS[] = {"New", "Rename", "Duplicate", "Delete"};

    // A window too narrow for the search box beside the tools gives it their place while the search is open: while
    // it is being typed, or while what was typed picks the files listed.
    enum class Search { CLOSED, OPEN };
    FilesLayout(Size client, bool preview_open, Search search_state = Search::CLOSED);

    int visible_rows() const { return std::max(list.height() / ROW_H, 1); }
    bool over_preview(int x) const { return preview && x >= preview->left(); }
    FilesPart part_at(Point point, const FileList& files) const;
    // A tool's label as its button shows it.
    std::string tool_label(int index) const;
    // The question before a file is deleted, which holds the window while it is open.
    Dialog delete_dialog(std::string_view name) const;
    FilesPart dialog_part_at(Point point, std::string_view name) const;

    Size size;

    bool narrow; // The sidebar shows only glyphs.
    bool sidebar_title;
    // The list's column of sizes, which gives way to the names in a narrow list.
    bool sizes_shown;
    Rect sidebar, toolbar, titles, list;
    CellGrid filters, tools;
    std::optional<Rect> search, preview, status;
    // After the tools, where some of them, or the search box, are left out or cut.
    std::optional<Rect> keys;
};
