#pragma once

#include "apps/files/file_browser.h"
#include "apps/files/files_layout.h"
#include "lib/ui/ui.h"

struct FilesPointer {
    FilesPart hover, pressed;
};

// Draws a Files window once.
class FilesPainter {
public:
    // The layout is the window's own, at the canvas's size.
    FilesPainter(Canvas& canvas, FileBrowser& browser, FilesPointer pointer, const FilesLayout& layout)
        : canvas_(canvas), browser_(browser), list_(browser.list()), pointer_(pointer), layout_(layout) {}

    void draw();

    static std::string status_summary(const FileList& list, Rect bar);
    // The column titles as they are drawn, the current order's with its arrow.
    static std::vector<UI::PlacedText> title_texts(const FilesLayout& layout, const FileList& list, FilesPart hover);
    // Where the list's rows are drawn, the last of them perhaps cut by the list's bottom edge, and what is written in
    // each: its name and, where the list has room for them, its size.
    struct Row {
        int index;
        Rect slot;
        std::optional<UI::PlacedText> size;
        // The name's room, and the name as it is cut to it.
        Rect name_room;
        UI::PlacedText name;
    };
    static std::vector<Row> rows(const FilesLayout& layout, const FileList& list);
    // The font of a filter's glyph and label, and the top of their line: the filters of a low window are narrowed, and
    // take the small letters there.
    static FontId filter_font(Rect box);
    static int filter_text_top(Rect box);

private:
    bool is_hot(FilesPart part) const { return pointer_.hover == part; }
    void draw_sidebar();
    void draw_filter(int index);
    void draw_toolbar();
    void draw_tool_button(int index);
    void draw_titles();
    void draw_list();
    void draw_row(const Row& row);
    void draw_empty_list();
    void draw_status_bar(Rect bar);
    void draw_delete_dialog(std::string_view name);

    Canvas& canvas_;
    FileBrowser& browser_;
    const FileList& list_;
    const FilesPointer pointer_;
    const FilesLayout layout_;
};
