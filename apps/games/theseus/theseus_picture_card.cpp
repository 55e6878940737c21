/*
 * Lays out a picture over its wrapped caption once, in the constructor, so that height() is known
 * before draw() places the card at a corner. The picture is held by reference and must outlive the
 * card.
 */
#include "apps/games/theseus/theseus_picture_card.h"

#include "apps/games/shell/game_art.h"

namespace {

constexpr int MIN_ROOM = 20, COMPACT_PICTURE_W = 96, CAPTION_GAP = 4;

} // namespace

TheseusPictureCard::TheseusPictureCard(const Canvas& picture, std::string_view caption, int width,
                                       const LinkPanel::Metrics& metrics)
    : picture_(picture), pad_(metrics.compact ? 5 : 8), radius_(metrics.compact ? 6 : 9), line_h_(metrics.text.line_h) {
    // The minimum keeps the wrapping width positive on a very narrow card.
    const int room = std::max(width - 2 * pad_, MIN_ROOM);
    const int picture_w = std::min(metrics.compact ? COMPACT_PICTURE_W : picture.w(), room);
    // Multiplying before dividing keeps the proportions: a 240 by 120 picture shown 96 wide
    // becomes 48 high. The picture's width must not be zero.
    picture_place_ = Rect::at((width - picture_w) / 2, pad_, picture_w, picture_w * picture.h() / picture.w());
    caption_ = PanelFlow::wrap_lines(caption, room, Gfx::SMALL);
    size_ = {width, picture_place_.bottom() + CAPTION_GAP + count_of(caption_) * line_h_ + pad_};
}

void TheseusPictureCard::draw(Canvas& canvas, Point corner) const {
    GameArt::draw_plate(canvas, Rect::at(corner, size_), radius_, Theme::FIELD, Theme::BORDER);

    const Rect place = picture_place_.moved(corner);
    if (place.size() == picture_.size())
        canvas.draw(picture_, place.origin());
    else
        canvas.scale(picture_, place);

    for (int line = 0; line < count_of(caption_); ++line)
        canvas.text(corner.x + pad_, place.bottom() + CAPTION_GAP + line * line_h_, caption_[line], Theme::DIM,
                    Gfx::SMALL);
}
