/*
 * Gives the drawing methods of Canvas one common signature, so that a test can go through them as
 * a table and feed each the same kind of arguments. The helpers at the top read points, areas and
 * the rest from one shared array of numbers. clipping_fault() runs an entry of the table with and
 * without a clip and compares the pixels, and noise() makes pictures from a seed.
 */
#include "tests/support/drawing/drawing_calls.h"

#include "lib/base/split_mix64.h"
#include "tests/support/pictures/pictures.h"

namespace {

using Source = const Canvas&;
using Arguments = const DrawingArguments&;

// Index 0 reads numbers 0 and 1, index 1 reads 2 and 3, index 2 reads 4 and 5. These overlap with
// the size in area() and with radius(), so one number can mean different things to different
// calls.
Point point(Arguments a, int index = 0) {
    return {a.numbers[2 * index], a.numbers[2 * index + 1]};
}

Rect area(Arguments a) {
    return Rect::at(point(a), {a.numbers[2], a.numbers[3]});
}

int radius(Arguments a) {
    return a.numbers[4];
}

// The flag chooses between the color's own alpha and a number that may be outside the range of an
// alpha.
int alpha(Arguments a) {
    return a.flag ? Gfx::alpha_of(a.color) : a.numbers[7];
}

// As large as area(), but placed at the third point.
Rect source_part(Arguments a) {
    return area(a).moved_to(point(a, 2));
}

// The lambdas capture nothing, so they convert to plain function pointers. The names matter to
// draws_text(): a new call that draws glyphs must begin with "text" or be added there.
constexpr DrawingCall CALLS[] = {
    {"plot", [](Canvas& c, Source, Arguments a) { c.plot(point(a).x, point(a).y, a.color, alpha(a)); }},
    {"fill", [](Canvas& c, Source, Arguments a) { c.fill(area(a), a.color); }},
    {"grad", [](Canvas& c, Source, Arguments a) { c.grad(area(a), a.color, a.second_color, {.horizontal = a.flag}); }},
    {"rrect", [](Canvas& c, Source, Arguments a) { c.rrect(area(a), radius(a), a.color); }},
    {"rrect_line", [](Canvas& c, Source, Arguments a) { c.rrect_line(area(a), radius(a), a.color); }},
    {"circle", [](Canvas& c, Source, Arguments a) { c.circle(point(a), radius(a), a.color); }},
    {"shadow", [](Canvas& c, Source, Arguments a) { c.shadow(area(a), radius(a), a.numbers[5], alpha(a)); }},
    {"line", [](Canvas& c, Source, Arguments a) { c.line(point(a), point(a, 1), a.color); }},
    {"tri", [](Canvas& c, Source, Arguments a) { c.tri(point(a), point(a, 1), point(a, 2), a.color); }},
    {"text", [](Canvas& c, Source, Arguments a) { c.text(point(a), a.text, a.color, a.font); }},
    {"text_center", [](Canvas& c, Source, Arguments a) { c.text_center(area(a), a.text, a.color, a.font); }},
    {"button", [](Canvas& c, Source, Arguments a) { c.button(area(a), a.text, {.hot = a.flag}); }},
    {"draw", [](Canvas& c, Source s, Arguments a) { c.draw(s, point(a)); }},
    {"draw_alpha", [](Canvas& c, Source s, Arguments a) { c.draw_alpha(s, point(a)); }},
    {"blit", [](Canvas& c, Source s, Arguments a) { c.blit_part(s, point(a), source_part(a), alpha(a)); }},
    {"blit_per_pixel",
     [](Canvas& c, Source s, Arguments a) { c.blit_part(s, point(a), source_part(a), alpha(a), true); }},
    {"blit_round",
     [](Canvas& c, Source s, Arguments a) { c.blit_round(s, point(a), radius(a), RoundCorners(a.numbers[5])); }},
    {"copy_area", [](Canvas& c, Source s, Arguments a) { c.copy_area(s, area(a)); }},
    {"copy_area_round", [](Canvas& c, Source s, Arguments a) { c.copy_area_round(s, area(a), radius(a)); }},
    {"scale", [](Canvas& c, Source s, Arguments a) { c.scale(s, area(a)); }},
};

// A glyph whose pen is already past the clip is not drawn, even where it leans back over the edge.
constexpr int GLYPH_OVERHANG = 4;

bool draws_text(const DrawingCall& call) {
    return call.name.starts_with("text") || call.name == "button";
}

} // namespace

std::span<const DrawingCall> drawing_calls() {
    return CALLS;
}

Canvas noise(Size size, uint64_t seed) {
    constexpr int RUN = 6;
    Canvas canvas(size);
    SplitMix64 random(seed);
    for (int i = 0; Color & pixel : canvas.px()) {
        const auto color = static_cast<Color>(random.next());
        const std::array choices{color, Gfx::opaque(color), Gfx::alpha(color, 0)};
        // The choice is mixed from the pixel's index divided by RUN, so pixels 0 to 5 share one, 6
        // to 11 the next. Within a run the colors still differ, unless the run is one of clear
        // pixels whose color does not show.
        pixel = choices[SplitMix64::mix(seed + i++ / RUN) % choices.size()];
    }
    return canvas;
}

std::string clipping_fault(const DrawingCall& call, const DrawingArguments& arguments, const Canvas& background,
                           const Canvas& source, Rect clip) {
    // `expected` starts as the background, so a pixel that the clipped call sets outside its clip
    // counts as a difference.
    Canvas whole = background, clipped = background, expected = background;
    clipped.clip(clip);
    call.draw(whole, source, arguments);
    call.draw(clipped, source, arguments);

    const Rect inside = clipped.clip_rect();
    // For text, the last columns of the clip are compared with themselves and so cannot fail: with
    // the right edge at 100, those from 96 to 99.
    const int alike_until = inside.right() - (draws_text(call) ? GLYPH_OVERHANG : 0);
    for (int y = inside.top(); y < inside.bottom(); ++y)
        for (int x = inside.left(); x < inside.right(); ++x)
            expected.row(y)[x] = (x < alike_until ? whole : clipped).get(x, y);
    return first_difference(clipped, expected);
}
