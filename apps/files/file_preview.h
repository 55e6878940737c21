#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/gfx/canvas.h"

// The pane that shows one file without its app: a picture shrunk to fit, anything else as wrapped text.
class FilePreview {
public:
    static int rows_shown(Rect pane);
    static Rect close_button(Rect pane);

    // None while it is closed.
    const std::optional<std::string>& name() const { return name_; }
    bool is_open() const { return name_.has_value(); }
    void show(const std::string& name);
    void close() { *this = FilePreview(); }
    // Reads the file again if its text has changed, and answers whether it did.
    bool refresh();

    int first_row() const { return first_row_; }
    // The end of the text limits it only at the next draw, which knows the width of the rows.
    void scroll(int rows) { first_row_ = std::max(first_row_ + rows, 0); }

    void draw(Canvas& canvas, Rect pane, bool close_hot);

private:
    void read_file();
    void draw_header(Canvas& canvas, Rect pane, bool close_hot) const;
    void draw_text(Canvas& canvas, Rect body, int rows_shown);
    void draw_picture(Canvas& canvas, Rect body);

    std::optional<std::string> name_;
    std::string text_;
    std::vector<std::string> rows_;
    std::optional<int> wrapped_columns_;
    int first_row_ = 0;
    std::optional<Canvas> picture_;
    Canvas thumbnail_;
};
