#include "lib/desktop/pointer_sprite.h"

#include <string_view>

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
    stamp(arrow_, 1, SHADOW, SHADOW);
    stamp(arrow_, 0, OUTLINE, Gfx::WHITE);
}

void PointerSprite::update(const Canvas& back, Point tip, std::span<const Rect> repainted) {
    const Rect place = Rect::at(tip, SIZE);
    if (place != shown_)
        Display::present(back, framebuffer_, std::exchange(shown_, place));
    else if (std::ranges::none_of(repainted, [&](Rect rect) { return rect.intersects(place); }))
        return;
    scratch_.draw(back, -tip);
    scratch_.draw_alpha(arrow_, {});
    Display::present_at(scratch_, framebuffer_, back.size(), tip);
}
