#pragma once

#include "apps/files/file_browser.h"
#include "apps/files/files_layout.h"

struct FilesPointer {
    FilesPart hover, pressed;
};

// Draws a Files window once.
class FilesPainter {
public:
    FilesPainter(Canvas& canvas, FileBrowser& browser, FilesPointer pointer)
        : canvas_(canvas),
          browser_(browser),
          list_(browser.list()),
          pointer_(pointer),
          layout_(canvas.size(), browser.preview().is_open()) {}

    void draw();

    static std::string status_summary(const FileList& list, Rect bar);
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
    void draw_row(int row, Rect slot);
    void draw_empty_list();
    void draw_status_bar(Rect bar);
    void draw_delete_dialog(std::string_view name);

    Canvas& canvas_;
    FileBrowser& browser_;
    const FileList& list_;
    const FilesPointer pointer_;
    const FilesLayout layout_;
};
