/*
 * Sorts file names into four shared kinds by their endings, and draws the tile that stands for a
 * kind.
 */
#include "apps/files/file_kind.h"

#include "lib/base/text.h"
#include "lib/gfx/paint_file.h"
#include "lib/gfx/theme.h"

const FileKind FileKind::RUBY{"Ruby source", "Code", "rb", Theme::ACCENT};
const FileKind FileKind::PICTURE{"Picture", "Paint", "★", 0xFFD946EF};
const FileKind FileKind::TEXT{"Text", "", "txt", Theme::BLUE};
const FileKind FileKind::OTHER{"File", "", "•", Theme::FAINT};

const FileKind& FileKind::of(std::string_view file_name) {
    if (file_name.ends_with(".rb"))
        return RUBY;
    if (file_name.ends_with(PaintFile::EXTENSION))
        return PICTURE;
    // So "notes.md" and "Makefile" are texts, while "a.zip" is OTHER. "a.RB" is OTHER too, as the
    // endings are compared exactly.
    return file_name.ends_with(".txt") || file_name.ends_with(".md") || !Text::contains(file_name, ".") ? TEXT : OTHER;
}

void FileKind::draw_icon(Canvas& canvas, Point corner) const {
    const Rect tile = Rect::at(corner, {28, 24});
    canvas.rrect(tile, 6, icon_color);
    canvas.text_center(tile, icon_label, Gfx::WHITE, Gfx::SMALL);
}
