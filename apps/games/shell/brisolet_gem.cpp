/*
 * Decodes the embedded text of the gem's picture into a canvas on the first call of image() and
 * returns that same canvas from then on.
 */
#include "apps/games/shell/brisolet_gem.h"

#include "apps/games/shell/embedded.h"
#include "apps/games/shell/picture_text.h"
#include "lib/gfx/canvas.h"

namespace BrisoletGem {

namespace {

Canvas decode() {
    Canvas picture(WIDTH, HEIGHT, BACKGROUND);
    PictureText::decode(Embedded::GEM_PIXELS_TXT, PALETTE, picture.px());
    return picture;
}

} // namespace

const Canvas& image() {
    static const Canvas picture = decode();
    return picture;
}

} // namespace BrisoletGem
