/*
 * Turns the two embedded pixel texts into greyscale canvases and keeps each one for later calls.
 */
#include "apps/games/theseus/theseus_about_images.h"

#include <array>

#include "apps/games/shell/picture_text.h"
#include "apps/games/theseus/embedded.h"

namespace TheseusAboutImages {

namespace {

// Even steps from white to black.
constexpr auto PALETTE = [] {
    std::array<Color, 16> greys;
    // Fifteen steps of 0x11 per channel span 0xFF exactly, so level 1 is 0xEE grey and level 15 is
    // black.
    for (Color level = 0; level < greys.size(); ++level)
        greys[level] = Gfx::WHITE - level * 0x111111;
    return greys;
}();

Canvas decode(std::string_view text) {
    Canvas picture(WIDTH, HEIGHT);
    PictureText::decode(text, PALETTE, picture.px());
    return picture;
}

} // namespace

const Canvas& tolvane() {
    // The static keeps the returned reference valid after the call.
    static const Canvas picture = decode(Embedded::MACHINE_PIXELS_TXT);
    return picture;
}

const Canvas& mouse() {
    static const Canvas picture = decode(Embedded::MOUSE_PIXELS_TXT);
    return picture;
}

} // namespace TheseusAboutImages
