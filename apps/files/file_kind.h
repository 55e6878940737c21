#pragma once

#include <string_view>

#include "lib/gfx/canvas.h"

// What a file's name tells of it. There is one object of each kind.
struct FileKind {
    static const FileKind RUBY, PICTURE, TEXT, OTHER;

    // Letter case counts, and a name without a dot is a text's.
    static const FileKind& of(std::string_view file_name);

    void draw_icon(Canvas& canvas, Point corner) const;

    std::string_view name;
    std::string_view app; // empty for files that only the preview shows
    std::string_view icon_label;
    Color icon_color;
};
