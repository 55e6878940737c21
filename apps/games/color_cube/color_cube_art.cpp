/*
 * Paints stickers and face letters, with as much finish as the width allows: a bevel from 10
 * pixels, rounded corners from 6 and a plain fill below that. Colours and letters are looked up by
 * face, so whatever asks for the same face gets the same look.
 */
#include "apps/games/color_cube/color_cube_art.h"

#include "apps/games/color_cube/cube_move.h"

namespace ColorCubeArt {

namespace {

// White, yellow, green, blue, red and orange.
constexpr Color FACE_COLORS[CubeGeometry::N_COLORS] = {0xFFF4F4F4, 0xFFF2D024, 0xFF1FA84F,
                                                       0xFF1E5BC6, 0xFFD62828, 0xFFFF8A1F};
constexpr Color LABEL_DARK = 0xFF16171F, LABEL_LIGHT = Gfx::WHITE;

void bevelled_sticker(Canvas& canvas, Rect square, Color color) {
    // A width of 20 gives 2, 40 gives 5, and 48 or more gives 6. The floor of 2 leaves the inner
    // shape a radius of at least 1.
    const int radius = std::clamp(square.width() / 8, 2, 6);
    // The darker shape stays visible as a rim one pixel wide round the inner one.
    canvas.rrect(square, radius, Gfx::mix256(color, Gfx::BLACK, 92));
    canvas.rrect(square.inset(1), radius - 1, color);

    const Color highlight = Gfx::mix256(color, Gfx::WHITE, 72);
    const int length = square.width() - 6;
    canvas.fill(square.left() + 2, square.top() + 1, length, 1, highlight);
    canvas.fill(square.left() + 1, square.top() + 2, 1, length, highlight);
    canvas.fill(square.left() + 2, square.bottom() - 2, length, 1, Gfx::mix256(color, Gfx::BLACK, 48));
}

std::string_view letter_of(int face) {
    return CubeMove(face, CubeMove::Step::QUARTER).to_singmaster();
}

} // namespace

Color sticker_color(CubeColor color) {
    // The table is read by the ordinal, so its order must follow CubeColor.
    return FACE_COLORS[ordinal(color)];
}

Color face_color(int face) {
    return sticker_color(CubeGeometry::FACE_COLOR_INDEX[face]);
}

void sticker(Canvas& canvas, Rect square, Color color) {
    if (square.width() >= 10)
        bevelled_sticker(canvas, square, color);
    else if (square.width() >= 6)
        canvas.rrect(square, 1, color);
    else
        canvas.fill(square, color);
}

void face_letter(Canvas& canvas, Rect box, int face) {
    const CubeColor color = CubeGeometry::FACE_COLOR_INDEX[face];
    const bool on_light = color == CubeColor::U || color == CubeColor::D;
    canvas.text_center(box, letter_of(face), on_light ? LABEL_DARK : LABEL_LIGHT, Gfx::SMALL);
}

Rect face_letter_box(Rect box, int face) {
    // Measured with the font that face_letter draws in; the two must change together.
    return box.centered({Canvas::text_w(letter_of(face), Gfx::SMALL), Canvas::font_h(Gfx::SMALL)});
}

} // namespace ColorCubeArt
