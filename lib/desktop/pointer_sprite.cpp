/*
 * Builds the arrow once, then lays it over a small copy of the back buffer in scratch_ whenever
 * its place must be shown. present and move both copy only the pieces outside the arrow's place
 * directly, and leave that place to show, which works from shown_.
 */
#include "lib/desktop/pointer_sprite.h"

#include <string_view>
#include <utility>

#include "lib/gfx/display.h"

namespace {

// clang-format off
constexpr std::string_view ART[] = {
    "X           ",
    "XX          ",
    "X.X         ",
    "X..X        ",
    "X...X       ",
    "X....X      ",
    "X.....X     ",
    "X......X    ",
    "X.......X   ",
    "X........X  ",
    "X.........X ",
    "X......XXXXX",
    "X...X..X    ",
    "X..XX..X    ",
    "X.X  X..X   ",
    "XX   X..X   ",
    "X     X..X  ",
    "      X..X  ",
    "       XX   ",
};
// clang-format on

constexpr Color SHADOW = 0x50000000, OUTLINE = 0xFF101018;

void stamp(Canvas& canvas, int offset, Color outline, Color inside) {
    for (int y = 0; y < count_of(ART); ++y)
        for (int x = 0; x < count_of(ART[y]); ++x)
            if (ART[y][x] != ' ')
                canvas.row(y + offset)[x + offset] = ART[y][x] == 'X' ? outline : inside;
}

} // namespace

PointerSprite::PointerSprite(Address framebuffer) : framebuffer_(framebuffer), arrow_(SIZE), scratch_(SIZE) {
    // The shadow is stamped first, one pixel down and right, so the arrow covers it where they
    // overlap. The 12 by 19 art with that offset needs 13 by 20 pixels, which SIZE must hold.
    stamp(arrow_, 1, SHADOW, SHADOW);
    stamp(arrow_, 0, OUTLINE, Gfx::WHITE);
}

void PointerSprite::present(const Canvas& back, Rect area) {
    if (!area.intersects(shown_))
        return Display::present(back, framebuffer_, area);
    for (const Rect piece : area.around(area.intersection(shown_)))
        Display::present(back, framebuffer_, piece);
    show(back);
}

void PointerSprite::move(const Canvas& back, Point tip) {
    const Rect place = Rect::at(tip, SIZE);
    if (place == shown_)
        return;
    // shown_ must change before show, which reads the new place from it.
    const Rect left = std::exchange(shown_, place);
    show(back);
    if (!left.intersects(place))
        return Display::present(back, framebuffer_, left);
    // The overlap is left out, as copying it would wipe the arrow just drawn. A move of 4 to the
    // right gives back a strip 4 wide.
    for (const Rect piece : left.around(left.intersection(place)))
        Display::present(back, framebuffer_, piece);
}

void PointerSprite::show(const Canvas& back) {
    scratch_.draw(back, -shown_.origin());
    scratch_.draw_alpha(arrow_, {});
    Display::present_at(scratch_, framebuffer_, back.size(), shown_.origin());
}
