/*
 * Shows one file as a header above either a shrunken picture or wrapped text. read_file() loads
 * the text and discards what was derived from it; the draw methods then make the wrapped rows and
 * the thumbnail anew when they are missing or the pane's size calls for others. So drawing changes
 * the state, including the scroll position.
 */
#include "apps/files/file_preview.h"

#include "apps/files/file_catalog.h"
#include "lib/gfx/paint_file.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

namespace {

constexpr int PAD = 24, HEADER_H = 84, LINE_H = 18, CLOSE_SIDE = 26, SMALLEST_THUMBNAIL = 8;

// It keeps the proportions, and never enlarges.
Size shrunk_to_fit(Size picture, Size room) {
    // The width is fitted first, and the height only if it is still too large. In a room of 100 by
    // 100, 400 by 200 becomes 100 by 50, while 200 by 400 would be 200 high and so becomes 50 by
    // 100.
    const int width = std::min(room.width, picture.width), height = picture.height * width / picture.width;
    return height <= room.height ? Size{width, height}
                                 : Size{picture.width * room.height / picture.height, room.height};
}

} // namespace

int FilePreview::rows_shown(Rect pane) {
    return std::max((pane.height() - HEADER_H - 2 * PAD) / LINE_H, 1);
}

Rect FilePreview::close_button(Rect pane) {
    return Rect::at(pane.right() - PAD - CLOSE_SIDE, pane.top() + 22, CLOSE_SIDE, CLOSE_SIDE);
}

void FilePreview::show(const std::string& name) {
    // Showing the same file again keeps its scroll position; refresh() is what picks up a changed
    // text.
    if (name_ == name)
        return;
    name_ = name;
    first_row_ = 0;
    read_file();
}

bool FilePreview::refresh() {
    // A file that no longer exists counts as unchanged, and its last text stays. Closing the
    // preview is up to the owner.
    const bool changed = is_open() && Velmar::files().exist(*name_) && Velmar::files().read(*name_) != text_;
    if (changed)
        read_file();
    return changed;
}

void FilePreview::read_file() {
    text_ = Velmar::files().read(*name_);
    // Without a column count, the next draw_text() has to wrap the new text, even at an unchanged
    // width.
    wrapped_columns_.reset();
    // A picture that cannot be decoded leaves picture_ empty, and draw() then shows the file as
    // text.
    picture_ = &FileKind::of(*name_) == &FileKind::PICTURE ? PaintFile::decode(text_) : std::nullopt;
    // The empty canvas makes draw_picture() scale again, even if the new picture shrinks to the
    // same size as the old one.
    thumbnail_ = Canvas();
}

void FilePreview::draw(Canvas& canvas, Rect pane, bool close_hot) {
    canvas.fill(pane.left_strip(1), Theme::BORDER);
    canvas.rrect(pane.inset(PAD / 2), 10, Theme::FIELD);
    draw_header(canvas, pane, close_hot);

    const Rect body = pane.inset(PAD, HEADER_H, PAD, PAD);
    if (picture_)
        return draw_picture(canvas, body);
    // The text goes before the scroll bar, because draw_text() brings rows_ and first_row_ up to
    // date.
    draw_text(canvas, body, rows_shown(pane));
    UI::scrollbar(canvas, body.with_width(body.width() + 8), first_row_, rows_shown(pane), count_of(rows_));
}

void FilePreview::draw_header(Canvas& canvas, Rect pane, bool close_hot) const {
    const FileKind& kind = FileKind::of(*name_);
    const Point corner = pane.origin().moved(PAD, 26);
    const int width = pane.width() - 2 * PAD, room = width - 70;
    const std::string details = fmt::format("{}  •  {}", kind.name, FileCatalog::human_size(std::ssize(text_)));
    kind.draw_icon(canvas, corner.moved(0, 2));
    UI::text_fit(canvas, corner.moved(38, -2), *name_, room, Theme::TEXT, Gfx::BOLD);
    UI::text_fit(canvas, corner.moved(38, 18), details, room, Theme::FAINT, Gfx::SMALL);
    if (close_hot)
        canvas.rrect(close_button(pane), UI::CONTROL_RADIUS, Theme::PANEL);
    canvas.text_center(close_button(pane), "✕", close_hot ? Theme::TEXT : Theme::DIM);
    canvas.fill(Rect::at(corner.moved(0, 46), {width, 1}), Theme::BORDER);
}

void FilePreview::draw_text(Canvas& canvas, Rect body, int rows_shown) {
    const int columns = std::max((body.width() - 10) / UI::mono_w(), 1);
    // Wrapping is repeated only when the column count differs from that of the last draw, or was
    // reset.
    if (std::exchange(wrapped_columns_, columns) != columns)
        rows_ = UI::wrap(text_, columns);
    // scroll() sets no upper limit, so it is applied here: 50 rows with 20 shown end at first row
    // 30.
    first_row_ = std::min(first_row_, std::max(count_of(rows_) - rows_shown, 0));

    const auto clip = canvas.clipped(body);
    if (text_.empty())
        canvas.text(body.origin(), "This file is empty", Theme::FAINT);
    // The <= draws one row more than fits whole, and the clip cuts it at the edge of the body.
    for (int row = first_row_; row < count_of(rows_) && row <= first_row_ + rows_shown; ++row)
        canvas.text(body.origin().moved(0, (row - first_row_) * LINE_H), rows_[row], Theme::DIM, Gfx::MONO);
}

void FilePreview::draw_picture(Canvas& canvas, Rect body) {
    const Size size = shrunk_to_fit(picture_->size(), body.size());
    if (std::min(size.width, size.height) < SMALLEST_THUMBNAIL)
        return;
    // The scaled copy is kept between draws and made again only for another size.
    if (thumbnail_.size() != size) {
        thumbnail_ = Canvas(size, Theme::FIELD);
        thumbnail_.scale(*picture_, thumbnail_.bounds());
    }
    canvas.draw(thumbnail_, body.centered(size).left(), body.top());
}
