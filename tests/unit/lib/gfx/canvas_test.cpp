/*
 * Checks the canvas's drawing calls pixel by pixel: small drawings against worked grids of
 * numbers, larger ones against a second drawing that must come out the same. The helpers turn a
 * canvas into a grid of one channel and back, so an expectation can be written down as plain rows.
 * Random sizes and noise come from fixed seeds. Where two drawings are compared, several tests
 * first make sure that something was drawn, since two blank canvases would agree as well.
 */
#include <climits>

#include <gmock/gmock.h>

#include "lib/base/error.h"
#include "lib/base/split_mix64.h"
#include "lib/base/utf8.h"
#include "lib/gfx/box_blur.h"
#include "lib/gfx/canvas.h"
#include "lib/gfx/drop_shadow.h"
#include "lib/gfx/mask.h"
#include "lib/gfx/theme.h"
#include "tests/support/drawing/drawing_calls.h"
#include "tests/support/machine/allocations.h"
#include "tests/support/pictures/pictures.h"

namespace {

using Gfx::BLACK;
using Gfx::WHITE;
using testing::Each;
using testing::ElementsAre;
using Grid = std::vector<std::vector<int>>;

// Alpha 0x80 makes a second blend visible: on black one blend gives 128, and another on top gives
// 128 + 127 * 128 / 255 = 191. Opaque white would hide a pixel that was drawn twice.
constexpr Color HALF_WHITE = 0x80FFFFFF;

// The result is indexed row first, rows[y][x], while value_at takes x before y, so an expected
// grid reads on the page as the picture looks.
Grid grid(Size size, auto value_at) {
    Grid rows(size.height);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            rows[y].push_back(value_at(x, y));
    return rows;
}

// Drawings in white and black are told by one channel.
Grid greys(const Canvas& canvas) {
    return grid(canvas.size(), [&](int x, int y) { return Gfx::blue_of(canvas.get(x, y)); });
}

// On a black ground the grey of a pixel drawn in white tells its coverage, which lets the expected
// grids double as tables of weights.
Grid on_black(Size size, auto draw) {
    Canvas canvas(size, BLACK);
    draw(canvas);
    return greys(canvas);
}

// The width is taken from the first row, so there must be at least one row and no later row may be
// longer: each is written whole into its canvas row.
Canvas from_greys(const Grid& rows) {
    Canvas canvas(count_of(rows[0]), count_of(rows));
    for (int y = 0; y < canvas.h(); ++y)
        std::ranges::transform(rows[y], canvas.row(y).begin(), [](int grey) { return Gfx::rgb(grey, grey, grey); });
    return canvas;
}

// With rows left at 0 the mask is read as a square. An edge mask is read with rows = 1, since it
// is a single line of side values.
Grid weights(const Mask& mask, int rows = 0) {
    const auto side = static_cast<int>(mask.side());
    return grid({side, rows ? rows : side}, [&](int x, int y) { return mask.at(x, y); });
}

// 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a check on a wrapped product would let
// that size through. {0, INT_MAX} is refused even though it holds no pixels.
TEST(Canvas, RefusesImpossibleSizesAndRows) {
    for (const Size size : {Size{-1, 5}, {-2, -2}, {65536, 65536}, {INT_MAX, INT_MAX}, {0, INT_MAX}})
        EXPECT_THROW(Canvas{size}, ArgumentError) << size;
    Canvas canvas(2, 2);
    EXPECT_THROW(canvas.row(2), IndexError);
    EXPECT_THROW(canvas.blur(-1), ArgumentError);
    EXPECT_THROW(canvas.shadow(0, 0, 2, 2, 0, -1, 100), ArgumentError);
    EXPECT_THROW(canvas.text(0, 0, "x", WHITE, FontId(8)), ArgumentError);
}

TEST(Canvas, IsEmptyAndSafeOnceMovedFrom) {
    Canvas first(4, 4, WHITE);
    const Canvas second = std::move(first);
    // Drawing on the moved-from canvas has to do nothing: its size is zero, so no part of the
    // rectangle is left to fill.
    first.fill(0, 0, 4, 4, BLACK);
    EXPECT_EQ(first.size(), Size{});
    EXPECT_EQ(second.get(3, 3), WHITE);
}

TEST(Canvas, ClipsReplaceEachOtherAndGuardsNest) {
    Canvas canvas(100, 100);
    // The last two numbers are a width and a height: 50 from -20 ends at 30, and the part left of
    // and above the canvas is cut off.
    canvas.clip(-20, -20, 50, 50);
    EXPECT_EQ(canvas.clip_rect(), Rect::at(0, 0, 30, 30));
    canvas.clip(5, 5, 100, 100);
    {
        // A plain clip replaces the one before it, but a guard intersects with it: 0..10 within
        // 5..100 leaves 5..10. When the guard goes out of scope the earlier clip is back.
        const auto guard = canvas.clipped(Rect::at(0, 0, 10, 10));
        EXPECT_EQ(canvas.clip_rect(), Rect::at(5, 5, 5, 5));
    }
    EXPECT_EQ(canvas.clip_rect(), Rect::between(5, 5, 100, 100));
    // A negative width makes an empty clip, so the fill that follows changes nothing. The clear
    // after it ignores the clip, and turns the colour's alpha of 00 into FF.
    canvas.clip(10, 10, -5, 20);
    canvas.fill(canvas.bounds(), WHITE);
    EXPECT_THAT(canvas.px(), Each(0));
    canvas.clear(0x00123456);
    EXPECT_THAT(canvas.px(), Each(0xFF123456));
    // Reading outside the canvas gives 0. The two reads are joined with a bitwise or, which is 0
    // only if both are.
    EXPECT_EQ(canvas.get(-1, 0) | canvas.get(100, 0), 0u);
}

TEST(Canvas, EveryCallUnderAClipIsTheCroppedDrawing) {
    SplitMix64 random(7);
    // Both ends are included: between(-9, 25) takes the remainder by 35, giving 0 to 34, and adds
    // -9. The least value must not exceed the greatest.
    const auto between = [&](int least, int most) { return least + int(random.next() % (most - least + 1)); };
    const Canvas background = noise({37, 29}, 1), source = noise({31, 23}, 2);
    for (const DrawingCall& call : drawing_calls()) {
        for (int round = 0; round < 150; ++round) {
            // The ranges reach past the 37 by 29 background and below zero on purpose, so shapes
            // stick out, miss the canvas or have negative sizes. The braces fix the order in which
            // the random numbers are drawn, from left to right.
            const DrawingArguments arguments{{between(-9, 25), between(-9, 20), between(-2, 45), between(-2, 35),
                                              between(-2, 20), between(0, 20), 0, between(200, 300)},
                                             Color(random.next()),
                                             Color(random.next()),
                                             "fjÄ█_",
                                             FontId(between(0, 7)),
                                             between(0, 1) == 1};
            // The clip may be empty, start left of or above the canvas, or end beyond it: 20 + 30
            // is 50 on a canvas 37 wide.
            const Rect clip = Rect::at(between(-3, 20), between(-3, 15), between(0, 30), between(0, 25));
            ASSERT_EQ(clipping_fault(call, arguments, background, source, clip), "") << call.name << " in " << clip;
        }
    }
}

// Lines thousands of steps long at slopes that 16.16 holds only rounded, whichever way they run, cut far from their
// ends.
TEST(Canvas, ALongLineUnderAClipIsTheCropOfTheWholeOne) {
    // The result is dereferenced at once, so the list of drawing calls must go on holding one of
    // this name.
    const DrawingCall& line = *std::ranges::find(drawing_calls(), "line", &DrawingCall::name);
    const Canvas background = noise({37, 29}, 1);
    // Each line runs 14001 steps along one axis and 4007 along the other, and passes close to (18,
    // 14), the middle of the background. A rounded slope repeated over thousands of steps would
    // drift visibly there if a clipped line were started from its cut end instead of its true one.
    const std::array<int, 4> lines[] = {
        {18 - 7000, 14 - 2003, 18 + 7001, 14 + 2004},
        {18 + 7001, 14 - 2004, 18 - 7000, 14 + 2003},
        {18 - 2003, 14 - 7000, 18 + 2004, 14 + 7001},
        {18 + 2004, 14 - 7001, 18 - 2003, 14 + 7000},
    };
    // The clips are one inside the picture, the seven rightmost columns and the nine bottom rows,
    // so a line gets cut along its way at different distances from its start.
    for (const auto& [x0, y0, x1, y1] : lines)
        for (const Rect clip : {Rect::at(5, 2, 20, 20), Rect::at(30, 0, 7, 29), Rect::at(0, 20, 37, 9)})
            EXPECT_EQ(clipping_fault(line, {{x0, y0, x1, y1}, WHITE}, background, background, clip), "")
                << x0 << " " << y0 << " in " << clip;
}

TEST(Canvas, NoCallAllocatesPerPixelRowOrGlyph) {
    Canvas canvas(200, 200);
    const Canvas source = noise({150, 150}, 1);
    const DrawingArguments arguments{{20, 20, 160, 160, 12, 3}, HALF_WHITE, WHITE,
                                     "more than a few glyphs",  Gfx::UI,    true};
    for (const DrawingCall& call : drawing_calls()) {
        call.draw(canvas, source, arguments); // loads the fonts and masks
        // Counting starts after one warm-up draw, because loading fonts and masks allocates once.
        // The limit of 3 leaves room for a fixed number per call, but not for one per character of
        // the 22 in the text.
        const auto before = allocation_count();
        call.draw(canvas, source, arguments);
        EXPECT_LE(allocation_count() - before, 3) << call.name;
    }
}

// The vector loops against the plain formula, at every alpha and with a tail that fills no register.
TEST(Canvas, BlendsGiveExactlyTheFormulasPixels) {
    // A row of 67 pixels leaves 3 over whether they are taken 4, 8 or 16 at a time, so the code
    // for the remainder is run too.
    const Canvas background = noise({67, 3}, 3), source = noise({67, 3}, 4);
    // Applies the formula to one pair of pixels after another, the background's as d and the
    // source's as s. The result is compared whole, alpha included.
    const auto expected = [&](auto blend) {
        Canvas canvas = background;
        std::ranges::transform(background.px(), source.px(), canvas.px().begin(), blend);
        return canvas;
    };
    for (int alpha = 0; alpha <= 255; ++alpha) {
        const Color color = Gfx::alpha(0xFF40E0, alpha);
        Canvas filled = background, faded = background, blended = background;
        filled.fill(filled.bounds(), color);
        faded.blit(source, 0, 0, {.alpha = alpha});
        blended.blit(source, 0, 0, {.alpha = alpha, .per_pixel = true});
        ASSERT_EQ(first_difference(filled, expected([&](Color d, Color) { return Gfx::over(d, color, alpha); })), "");
        // Without per_pixel the source's own alpha plays no part in the blend, and at 255 the
        // source pixel is copied as it is, its alpha with it. That is why the expectation has a
        // case of its own there.
        ASSERT_EQ(first_difference(
                      faded, expected([&](Color d, Color s) { return alpha == 255 ? s : Gfx::over(d, s, alpha); })),
                  "");
        // The two alphas are multiplied and divided by 255 rounding down: 128 with 128 gives 16384
        // / 255 = 64. A vector loop that rounded to nearest would differ at some of the 256
        // alphas.
        ASSERT_EQ(first_difference(blended, expected([&](Color d, Color s) {
                                       return Gfx::over(d, s, Gfx::alpha_of(s) * alpha / 255);
                                   })),
                  "");
    }
}

// The first and the last pixel have exactly the given colours, and the middle of three is 255 / 2
// rounded down, 127. A single pixel has no way to go and takes the first colour, so the division
// by the length less one must not be reached with a length of 1.
TEST(Canvas, GradientsEndExactlyOnTheirColours) {
    EXPECT_EQ(on_black({3, 1}, [](Canvas& c) { c.grad(c.bounds(), BLACK, WHITE, {.horizontal = true}); }),
              (Grid{{0, 127, 255}}));
    EXPECT_EQ(on_black({1, 3}, [](Canvas& c) { c.grad(c.bounds(), BLACK, WHITE); }), (Grid{{0}, {127}, {255}}));
    EXPECT_EQ(on_black({1, 1}, [](Canvas& c) { c.grad(c.bounds(), WHITE, BLACK); }), (Grid{{255}}));
}

TEST(Canvas, ShapesOfBillionsOfPixelsShowTheRightFew) {
    constexpr int FAR = 1'000'000'000;
    const auto seen = [](auto draw) { return on_black({2, 2}, draw); };
    // Rows 0 and 1 lie a billion rows down a gradient of two billion, so both are half way, 127.
    // The width of 1 leaves the second column black.
    EXPECT_EQ(seen([](Canvas& c) { c.grad(0, -FAR, 1, 2 * FAR, BLACK, WHITE); }), (Grid{{127, 0}, {127, 0}}));
    // From INT_MIN to INT_MAX is 2^32 - 1 steps, more than an int holds, so the differences have
    // to be taken in a wider type.
    EXPECT_EQ(seen([](Canvas& c) { c.line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, WHITE); }), (Grid{{255, 0}, {0, 255}}));
    EXPECT_EQ(seen([](Canvas& c) { c.tri(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX, WHITE); }),
              (Grid{{255, 0}, {255, 255}}));
    // The centres of the bottom row lie a hair outside the radius less half a pixel, so 254 of 255 is covered.
    EXPECT_EQ(seen([](Canvas& c) { c.circle(0, 1 + 2 * FAR, 2 * FAR, WHITE); }), (Grid{{0, 0}, {253, 253}}));
    // The canvas lies at the middle of the stretched area, half way between the source's two
    // pixels: (0 + 200) / 2 = 100.
    EXPECT_EQ(seen([](Canvas& c) {
                  c.scale(from_greys({{0, 200}}), -FAR, -FAR, 2 * FAR, 2 * FAR);
              }),
              (Grid{{100, 100}, {100, 100}}));
    Canvas canvas(1, 1, WHITE);
    // The pixel is a billion away from the shape's left edge and the shadow reaches two billion.
    // It fades with the square of what is left: 200 * (1/2)^2 = 50.
    canvas.shadow(FAR, -5, 10, 10, 0, 2 * FAR, 200);
    EXPECT_EQ(canvas.get(0, 0), Gfx::over(WHITE, BLACK, 50));
}

// Far off, a shape is cut in wide arithmetic before anything is narrowed, so what shows is what the same shape drawn
// near shows: the same line or edge, or the same corners.
TEST(Canvas, FarShapesShowWhatTheSameShapesNearShow) {
    constexpr int64_t FAR = int64_t{1} << 40, MOST = INT64_MAX, LEAST = INT64_MIN;
    // Each pair holds the far drawing first and then its near twin, which must fit in plain ints
    // and keep the slope or the visible corners. A line to (FAR, FAR / 2), for example, has the
    // slope of one to (200, 100), and both leave the canvas of 100 by 60.
    std::vector<std::pair<std::function<void(Canvas&)>, std::function<void(Canvas&)>>> cases = {
        {[](Canvas& c) {
             c.line({0, 0}, {FAR, FAR / 2}, WHITE);
         },
         [](Canvas& c) { c.line(0, 0, 200, 100, WHITE); }},
        {[](Canvas& c) {
             c.line({3 - FAR, 1 - FAR / 2}, {3 + FAR, 1 + FAR / 2}, WHITE);
         },
         [](Canvas& c) { c.line(3 - 200, 1 - 100, 3 + 200, 1 + 100, WHITE); }},
        {[](Canvas& c) {
             c.line({5, 2}, {5 + 3 * FAR, 2 + FAR}, WHITE);
         },
         [](Canvas& c) { c.line(5, 2, 5 + 300, 2 + 100, WHITE); }},
        {[](Canvas& c) {
             c.line({7 + FAR, FAR * 4}, {7, 0}, HALF_WHITE);
         },
         [](Canvas& c) { c.line(7 + 50, 200, 7, 0, HALF_WHITE); }},
        {[](Canvas& c) {
             // The difference between these ends is 2^64 - 1, which even 64 signed bits can't
             // hold.
             c.line({LEAST, LEAST}, {MOST, MOST}, WHITE);
         },
         [](Canvas& c) { c.line(-9, -9, 99, 99, WHITE); }},
        {[](Canvas& c) {
             c.tri({0, 0}, {FAR, FAR / 2}, {FAR, 0}, WHITE);
         },
         [](Canvas& c) { c.tri(0, 0, 200, 100, 200, 0, WHITE); }},
        {[](Canvas& c) {
             c.tri({-FAR, 5 - FAR}, {FAR, 5 + FAR}, {-FAR, 5 + FAR}, HALF_WHITE);
         },
         [](Canvas& c) { c.tri(-100, -95, 100, 105, -100, 105, HALF_WHITE); }},
        {[](Canvas& c) {
             c.tri({3, 1}, {3 + 7 * FAR, 1 + 3 * FAR}, {3 - FAR, 1 + 5 * FAR}, WHITE);
         },
         [](Canvas& c) { c.tri(3, 1, 3 + 700, 1 + 300, 3 - 100, 1 + 500, WHITE); }},
        {[](Canvas& c) {
             c.tri({LEAST, LEAST}, {MOST, MOST}, {LEAST, MOST}, WHITE);
         },
         [](Canvas& c) { c.tri(-50, -50, 150, 150, -50, 150, WHITE); }},
        {[](Canvas& c) {
             // The right edge is the one that shows: -FAR + FAR + 50 = 50, as -100 + 150 = 50 near
             // by. The left corners are off the canvas in both.
             c.rrect(WideRect{-FAR, 10, FAR + 50, 30}, 8, HALF_WHITE);
         },
         [](Canvas& c) { c.rrect(-100, 10, 150, 30, 8, HALF_WHITE); }},
        {[](Canvas& c) {
             c.rrect_line(WideRect{40, -FAR, 50, 2 * FAR}, 6, WHITE);
         },
         [](Canvas& c) { c.rrect_line(40, -100, 50, 200, 6, WHITE); }},
        {[](Canvas& c) {
             c.rrect(WideRect{40, 10, MOST, 30}, 8, HALF_WHITE);
         },
         [](Canvas& c) { c.rrect(40, 10, 200, 30, 8, HALF_WHITE); }},
        {[](Canvas& c) {
             // Adding before subtracting matters at such sizes. The first outline's bottom is 40 -
             // MOST + MOST = 40, while the second's right edge, 40 + MOST, doesn't fit in 64 bits
             // at all.
             c.rrect_line(WideRect{-20, 40 - MOST, 50, MOST}, 6, WHITE);
             c.rrect_line(WideRect{40, 10, MOST, 30}, 6, WHITE);
         },
         [](Canvas& c) {
             c.rrect_line(-20, -60, 50, 100, 6, WHITE);
             c.rrect_line(40, 10, 200, 30, 6, WHITE);
         }},
        {[](Canvas& c) {
             // The left edge of the first circle is MOST - (MOST - 60) = 60. The right edge of the
             // second is LEAST + 61 + MOST - 30 = 30, as LEAST + MOST is -1. The near twins are
             // themselves far off, so the edge is also checked against plain numbers further down.
             c.circle({MOST, 30}, MOST - 60, WHITE);
             c.circle({LEAST + 61, 30}, MOST - 30, HALF_WHITE);
         },
         [](Canvas& c) {
             c.circle({FAR + 60, 30}, FAR, WHITE);
             c.circle({-FAR, 30}, FAR + 30, HALF_WHITE);
         }},
        {[](Canvas& c) {
             c.copy_area_round(Canvas(100, 60, WHITE), WideRect{70, 10, MOST, 30}, 8);
             // With a radius of half its sides the area is a circle about (60 - FAR, 30), which is
             // what the twin draws.
             c.copy_area_round(Canvas(100, 60, WHITE), WideRect{60 - 2 * FAR, 30 - FAR, 2 * FAR, 2 * FAR}, FAR);
         },
         [](Canvas& c) {
             c.copy_area_round(Canvas(100, 60, WHITE), 70, 10, 200, 30, 8);
             c.circle({60 - FAR, 30}, FAR, WHITE);
         }},
        {[](Canvas& c) {
             c.button(WideRect{40, 10, MOST, 30}, "ab");
         },
         [](Canvas& c) { c.button(40, 10, 200, 30, "ab"); }},
        {[](Canvas& c) {
             // The middle of the area is -FAR + (2 * FAR + 40) / 2 = 20, the same as -100 + 240 /
             // 2, so the text lands on the same pixels.
             c.text_center(WideRect{-FAR, 20, 2 * FAR + 40, 9}, "ab", WHITE);
         },
         [](Canvas& c) { c.text_center(-100, 20, 240, 9, "ab", WHITE); }},
        {[](Canvas& c) {
             c.button(WideRect{-FAR, 10, 2 * FAR + 60, 30}, "ab");
         },
         [](Canvas& c) { c.button(-100, 10, 260, 30, "ab"); }},
    };
    // Lines through one point in all eight directions, from it or to it, at slopes that 16.16 holds only rounded.
    for (const auto& [dx, dy] : {std::pair{3, 1}, {1, 3}, {-3, 1}, {-1, 3}, {3, -1}, {1, -3}, {-3, -1}, {-1, -3}})
        for (const bool far_first : {false, true}) {
            // Even at a reach of 20 the end is off the canvas, as 3 * 20 = 60 steps from (50, 30)
            // pass the border whichever way they go. The lambdas capture by value because they are
            // called after this loop has ended.
            const auto drawn = [=](int64_t reach) {
                const WidePoint through{50, 30}, end{50 + dx * reach, 30 + dy * reach};
                return [=](Canvas& c) { far_first ? c.line(end, through, WHITE) : c.line(through, end, WHITE); };
            };
            cases.emplace_back(drawn(FAR), drawn(20));
        }
    const Canvas blank(100, 60, BLACK);
    for (int index = 0; const auto& [far, near] : cases) {
        Canvas far_drawn = blank, near_drawn = blank;
        far(far_drawn);
        near(near_drawn);
        // Without this check a case whose twin draws nothing would pass for a far shape that is
        // lost altogether.
        EXPECT_NE(first_difference(near_drawn, blank), "") << "case " << index;
        EXPECT_EQ(first_difference(far_drawn, near_drawn), "") << "case " << index;
        ++index;
    }

    // A circle far larger than the canvas has a straight edge there, at the column where its numbers put it.
    Canvas edge(100, 100, BLACK);
    edge.circle({FAR + 60, 50}, FAR, WHITE);
    // Column 60 is the circle's outermost one and falls just short of full coverage. The curve
    // bends by about 50^2 / (2 * FAR) over the rows, far less than a grey level, so one row serves
    // for all 100.
    const auto row = grid({100, 1}, [](int x, int) { return x < 60 ? 0 : x == 60 ? 253 : 255; })[0];
    EXPECT_EQ(greys(edge), Grid(100, row));

    // So are a shadow's corners and sides, which show on white.
    const Canvas white(100, 60, WHITE);
    Canvas far_shadow = white, near_shadow = white;
    // The first shadow's right side is at 30 in both versions. The second has its left side at 60
    // and its bottom at 8, from 8 - MOST + MOST and from -92 + 100.
    far_shadow.shadow(WideRect{-FAR, 10, FAR + 30, 30}, 8, 12, 200);
    far_shadow.shadow(WideRect{60, 8 - MOST, MOST, MOST}, 6, 10, 150);
    near_shadow.shadow(-100, 10, 130, 30, 8, 12, 200);
    near_shadow.shadow(60, -92, 100, 100, 6, 10, 150);
    EXPECT_NE(first_difference(near_shadow, white), "");
    EXPECT_EQ(first_difference(far_shadow, near_shadow), "");

    // A stretch over an area far larger than the canvas shows there the part of the source that its whole size maps
    // there: here, halfway between the first two columns and the first two rows.
    const Canvas source = from_greys({{0, 40, 80, 120}, {200, 160, 120, 80}, {9, 9, 9, 9}, {9, 9, 9, 9}});
    Canvas near(2, 2), far(100, 60);
    near.scale(source, 0, 0, 2, 2);
    // The canvas lies a quarter of the way into the area, which is one column and one row into the
    // source of four by four. There four pixels share equally: (0 + 40 + 200 + 160) / 4 = 100.
    far.scale(source, WideRect{-FAR, -FAR, 4 * FAR, 4 * FAR});
    EXPECT_EQ(greys(far), Grid(60, std::vector(100, greys(near)[0][0])));

    // The pen's answer is as far off as its numbers.
    Canvas canvas(100, 60);
    // A pen that starts right of the clip comes back unmoved, which also keeps it from overflowing
    // at MOST. One that starts far to the left walks the whole text and comes back moved by its
    // width.
    EXPECT_EQ(canvas.text({FAR, 0}, "abc", WHITE), FAR);
    EXPECT_EQ(canvas.text({-FAR, 0}, "abc", WHITE), -FAR + Canvas::text_w("abc"));
    EXPECT_EQ(canvas.text({MOST, MOST}, "abc", WHITE), MOST);
    EXPECT_EQ(canvas.text_center(WideRect{-FAR, 0, 2 * FAR + 40, 9}, "ab", WHITE),
              canvas.text_center(-100, 0, 240, 9, "ab", WHITE));
    // The start is LEAST + floor((MOST - width) / 2). As LEAST + MOST is -1, this equals LEAST / 2
    // + floor((-1 - width) / 2), a form that never leaves 64 bits.
    EXPECT_EQ(canvas.text_center(WideRect{LEAST, LEAST, MOST, MOST}, "ab", WHITE),
              LEAST / 2 + floor_div(-1 - Canvas::text_w("ab"), 2) + Canvas::text_w("ab"));
}

// A corner's weight follows from the distance of the pixel's centre: radius + 1/2 - distance, held
// within 0 to 1, times 255 and rounded down. For radius 1 that is 1.5 - 0.707 = 0.793, so 202. A
// ring is the corner less the corner of a radius one smaller: 255 - 96 = 159 in the middle of ring
// 3. A shadow's weight is alpha * (1 - distance / size)^2, so the first of edge 8 is 60 * (7.5 /
// 8)^2 = 52, and it is 0 inside the shape.
TEST(Mask, HasTheWorkedWeights) {
    EXPECT_EQ(weights(Mask::corner(1)), (Grid{{202}}));
    EXPECT_EQ(weights(Mask::corner(4)),
              (Grid{{0, 50, 176, 245}, {50, 245, 255, 255}, {176, 255, 255, 255}, {245, 255, 255, 255}}));
    EXPECT_EQ(weights(Mask::ring(1)), (Grid{{202}}));
    EXPECT_EQ(weights(Mask::ring(3)), (Grid{{0, 149, 242}, {149, 159, 21}, {242, 21, 0}}));
    EXPECT_EQ(weights(Mask::shadow_edge(8, 60), 1), (Grid{{52, 39, 28, 18, 11, 5, 2, 0}}));
    EXPECT_EQ(weights(Mask::shadow_corner(2, 3, 100)),
              (Grid{{0, 0, 0, 0, 2}, {0, 0, 5, 15, 23}, {0, 5, 23, 48, 66}, {0, 15, 48, 92, 0}, {2, 23, 66, 0, 0}}));
}

// Asking for eleven more masks must not disturb one that is still held, whatever the cache drops
// to make room.
TEST(Mask, OutlivesAFloodOfTheCache) {
    const Mask held = Mask::corner(2);
    for (int radius = 500; radius < 511; ++radius)
        Mask::corner(radius);
    EXPECT_EQ(weights(held), (Grid{{96, 234}, {234, 255}}));
}

TEST(Canvas, RoundedShapesBlendEachPixelOnce) {
    EXPECT_EQ(on_black({4, 4}, [](Canvas& c) { c.circle(2, 2, 2, WHITE); }),
              (Grid{{96, 233, 233, 96}, {233, 255, 255, 233}, {233, 255, 255, 233}, {96, 233, 233, 96}}));
    // A radius of 9 is too large for a height of 4 and is cut to 2. The corner weight of 96 at
    // alpha 128 gives 96 * 128 / 255 = 48, and a row or corner drawn twice would show as more than
    // 128.
    EXPECT_EQ(
        on_black({5, 4}, [](Canvas& c) { c.rrect(c.bounds(), 9, HALF_WHITE); }),
        (Grid{{48, 117, 128, 117, 48}, {117, 128, 128, 128, 117}, {117, 128, 128, 128, 117}, {48, 117, 128, 117, 48}}));
    // The inner corner is what the ring of radius 2 leaves there: 255 - 202 = 53, and at alpha 128
    // that is 26.
    EXPECT_EQ(on_black({5, 4}, [](Canvas& c) { c.rrect_line(c.bounds(), 2, HALF_WHITE); }),
              (Grid{{48, 117, 128, 117, 48}, {117, 26, 0, 26, 117}, {117, 26, 0, 26, 117}, {48, 117, 128, 117, 48}}));
    // A square outline's four lines share its corners.
    EXPECT_EQ(on_black({3, 3}, [](Canvas& c) { c.rrect_line(c.bounds(), 0, HALF_WHITE); }),
              (Grid{{191, 128, 191}, {128, 0, 128}, {191, 128, 191}}));
}

TEST(Canvas, ShadowsFadeOutwardOnAllSidesAndSpareTheShape) {
    Canvas canvas(40, 40, WHITE);
    canvas.shadow(10, 10, 20, 20, 0, 4, 100);
    // The shades go outward from the pixel that touches the shape. The first has alpha 100 * (3.5
    // / 4)^2 = 76, and the fifth is past the size of 4 and must still be white.
    for (int away = 0; const Color shade : {0xFFB2B2B2, 0xFFD7D7D7, 0xFFF0F0F0, 0xFFFDFDFD, WHITE}) {
        for (const Rect side : {Rect::at(10, 9 - away, 20, 1), Rect::at(10, 30 + away, 20, 1),
                                Rect::at(9 - away, 10, 1, 20), Rect::at(30 + away, 10, 1, 20)})
            EXPECT_EQ(count_pixels(canvas, side, shade), 20) << side;
        ++away;
    }
    EXPECT_EQ(count_pixels(canvas, Rect::at(10, 10, 20, 20), WHITE), 400);
    // The centres of these four pixels are 0.707 from the shape's corners: 100 * (1 - 0.707 / 4)^2
    // is 67.8, rounded down to 67.
    EXPECT_THAT((std::array{canvas.get(9, 9), canvas.get(30, 9), canvas.get(9, 30), canvas.get(30, 30)}),
                Each(Gfx::over(WHITE, BLACK, 67)));
}

TEST(Canvas, ADropShadowOnlyGrowsLighterBelowItsShape) {
    const Rect shape = Rect::at(10, 10, 40, 30);
    Canvas canvas(60, 60, WHITE);
    DropShadow{.drop = 6, .size = 8, .alpha = 100}.draw(canvas, shape, 10);
    // Columns 20 to 39 lie between the corners of radius 10. Moved down by 6, the shape covers
    // rows 40 to 45 there at the full alpha, before any fading starts.
    EXPECT_EQ(count_pixels(canvas, Rect::at(20, 40, 20, 6), Gfx::over(WHITE, BLACK, 100)), 20 * 6);
    // The greys are opaque, so comparing them as numbers compares their lightness. Rows start at
    // 30, where the lower corners begin to round. As row 40 is shaded and no row may be darker
    // than the one above it, the shadow must already lie under the shape there, where the rounding
    // uncovers it.
    for (int x = 0; x < canvas.w(); ++x)
        for (int y = shape.bottom() - 10; y + 1 < canvas.h(); ++y)
            ASSERT_LE(canvas.get(x, y), canvas.get(x, y + 1)) << Point{x, y};
}

TEST(Canvas, LinesShareCoverageBetweenTwoPixels) {
    const auto line = [](Size size, Point from, Point to) {
        return on_black(size, [&](Canvas& c) { c.line(from, to, WHITE); });
    };
    // The line falls by a third of a pixel per column, so column 1 gives about two thirds to the
    // upper row and one third to the lower. A steep line shares between columns instead, and a
    // line of no length is one full pixel.
    EXPECT_EQ(line({4, 2}, {0, 0}, {3, 1}), (Grid{{255, 169, 85, 0}, {0, 85, 169, 255}}));
    EXPECT_EQ(line({4, 2}, {3, 0}, {0, 1}), (Grid{{0, 85, 169, 255}, {255, 169, 85, 0}}));
    EXPECT_EQ(line({2, 4}, {0, 0}, {1, 3}), (Grid{{255, 0}, {169, 85}, {85, 169}, {0, 255}}));
    EXPECT_EQ(line({2, 2}, {1, 0}, {1, 0}), (Grid{{0, 255}, {0, 0}}));
}

// The first two triangles run opposite ways round and share the diagonal through the centres of
// (2, 0), (1, 1) and (0, 2). Both include it: 128 + 127 * 64 / 255 = 159. The third has its
// corners on one line and draws nothing, or (0, 0) would be 255.
TEST(Canvas, TrianglesIncludeTheirEdgesEitherWayRound) {
    const auto halves = [](Canvas& c) {
        c.tri(0, 0, 3, 0, 0, 3, HALF_WHITE);
        c.tri(3, 0, 0, 3, 3, 3, 0x40FFFFFF);
        c.tri(0, 0, 1, 1, 3, 3, WHITE);
    };
    EXPECT_EQ(on_black({4, 3}, halves), (Grid{{128, 128, 159, 0}, {128, 159, 64, 0}, {159, 64, 64, 0}}));
}

TEST(Canvas, CuttingABlitNeverShiftsThePicture) {
    const Canvas source = from_greys({{1, 2, 3}, {4, 5, 6}});
    // Source column -1 does not exist, so its place on the canvas stays black and the 4 lands in
    // column 1. Moving the picture to column 0 instead would be the shift that must not happen.
    EXPECT_EQ(on_black({4, 2}, [&](Canvas& c) { c.blit(source, 0, 0, {.sx = -1, .sy = 1}); }),
              (Grid{{0, 4, 5, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(on_black({4, 2}, [&](Canvas& c) { c.blit(source, -1, 1, {.sx = 1, .h = 1}); }),
              (Grid{{0, 0, 0, 0}, {3, 0, 0, 0}}));
    // Here the area's position is also the position in the source: pixel (1, 1) of the source, the
    // 5, goes to (1, 1).
    EXPECT_EQ(on_black({4, 2}, [&](Canvas& c) { c.copy_area(source, 1, 1, 9, 9); }),
              (Grid{{0, 0, 0, 0}, {0, 5, 6, 0}}));
}

TEST(Canvas, ACopyOntoItselfMovesLeftAndUpButSmearsRightAndDown) {
    const auto shifted = [](const Grid& rows, Point by, bool per_pixel = false) {
        Canvas canvas = from_greys(rows);
        canvas.blit(canvas, by, {.per_pixel = per_pixel});
        return greys(canvas);
    };
    for (const bool per_pixel : {false, true}) {
        EXPECT_EQ(shifted({{1, 2, 3, 4, 5, 6, 7}}, {-1, 0}, per_pixel), (Grid{{2, 3, 4, 5, 6, 7, 7}}));
        // Pixels are copied from left to right and read after earlier ones were written, so a
        // shift by 2 repeats the first two. A vector loop has to give the same, although it would
        // load old pixels if it took more than 2 at once.
        EXPECT_EQ(shifted({{1, 2, 3, 4, 5, 6, 7}}, {2, 0}, per_pixel), (Grid{{1, 2, 1, 2, 1, 2, 1}}));
    }
    EXPECT_EQ(shifted({{1}, {2}, {3}}, {0, -1}), (Grid{{2}, {3}, {3}}));
    EXPECT_EQ(shifted({{1}, {2}, {3}}, {0, 1}), (Grid{{1}, {1}, {1}}));
}

TEST(Canvas, RoundedCopiesCutOnlyTheChosenCorners) {
    const Canvas white(5, 4, WHITE);
    // The radius of 9 is again cut to 2, so two rows at the top and two at the bottom are touched
    // by the rounding.
    const std::vector full(5, 255), outer{96, 233, 255, 233, 96}, inner{233, 255, 255, 255, 233};
    const auto rounded = [&](RoundCorners which) {
        return on_black({5, 4}, [&](Canvas& c) { c.blit_round(white, 0, 0, 9, which); });
    };
    EXPECT_THAT(rounded(RoundCorners::NONE), Each(full));
    EXPECT_THAT(rounded(RoundCorners::TOP), ElementsAre(outer, inner, full, full));
    EXPECT_THAT(rounded(RoundCorners::BOTTOM), ElementsAre(full, full, inner, outer));
    EXPECT_THAT(on_black({5, 4}, [&](Canvas& c) { c.copy_area_round(white, c.bounds(), 2); }),
                ElementsAre(outer, inner, inner, outer));
    // A source that is too small gives what it has.
    EXPECT_EQ(on_black({4, 4}, [](Canvas& c) { c.copy_area_round(Canvas(1, 1, WHITE), c.bounds(), 2); })[0],
              (std::vector{96, 0, 0, 0}));
}

TEST(Canvas, ScalingLinesUpPixelCentres) {
    const auto scaled = [](const Grid& rows, Size size) {
        return on_black(size, [&](Canvas& c) { c.scale(from_greys(rows), c.bounds()); });
    };
    // Target pixel x takes its value from source position (x + 0.5) * 2 / 4 - 0.5, here -0.25,
    // 0.25, 0.75 and 1.25. Positions beyond the outer centres are held at them, which gives 0, 50,
    // 150 and 200.
    EXPECT_EQ(scaled({{0, 200}}, {4, 2}), (Grid{{0, 50, 150, 200}, {0, 50, 150, 200}}));
    EXPECT_EQ(scaled({{0, 0, 0, 0, 8}, {200, 100, 40, 4, 0}}, {5, 4}),
              (Grid{{0, 0, 0, 0, 8}, {50, 25, 10, 1, 6}, {150, 75, 30, 3, 2}, {200, 100, 40, 4, 0}}));
    // Shrinking also mixes just two neighbours and does not average all that it skips: position
    // 1.5 gives (10 + 21) / 2 = 15, and position 5.5 gives (30 + 50) / 2 = 40.
    EXPECT_EQ(scaled({{9, 10, 21, 9, 9, 30, 50, 9}}, {2, 1}), (Grid{{15, 40}}));
    Canvas canvas(5, 1);
    // An empty source has no pixel to read and leaves the target alone, whereas one of a single
    // pixel fills it, with alpha forced to FF.
    canvas.scale(Canvas(), canvas.bounds());
    EXPECT_THAT(canvas.px(), Each(0));
    canvas.scale(Canvas(1, 1, 0x00123456), canvas.bounds());
    EXPECT_THAT(canvas.px(), Each(0xFF123456));
}

TEST(Canvas, BlurAveragesThreeTimesEachWayAndKeepsAlpha) {
    // 0 0 255, then 0 85 127, then 42 70 106.
    Canvas row = from_greys({{0, 0, 255}}), column = from_greys({{0}, {0}, {255}});
    // The empty clip shows that a blur doesn't heed the clip. At the border the average is taken
    // over the pixels that exist, so the last step from 42 70 106 is 112 / 2 = 56, 218 / 3 = 72
    // and 176 / 2 = 88.
    row.clip({});
    row.blur(1);
    column.blur(1);
    EXPECT_EQ(greys(row), (Grid{{56, 72, 88}}));
    EXPECT_EQ(greys(column), (Grid{{56}, {72}, {88}}));

    const Canvas before = noise({9, 7}, 5);
    Canvas after = before;
    // With this radius each average spans the whole row or column, so one colour is left
    // everywhere, and the window's bounds must not overflow. The alphas stay those of the pixels
    // before.
    after.blur(INT_MAX);
    for (size_t i = 0; i < after.px().size(); ++i)
        ASSERT_EQ(after.px()[i], Gfx::alpha(after.get(0, 0), Gfx::alpha_of(before.px()[i])));
}

// Blurred aside a run at a time, the raster keeps its pixels until the blur is put in place, and then has the blur's in
// place; one that has changed its size meanwhile is left alone.
TEST(Canvas, ABlurAsideLeavesTheRasterWholeUntilItIsPutInPlace) {
    Canvas canvas = noise({9, 7}, 3), blurred = canvas;
    const Canvas before = canvas;
    blurred.blur(2);
    BlurAside aside(canvas.raster(), 2);
    int runs = 0;
    for (; aside.step(); ++runs)
        ASSERT_EQ(canvas.raster().px()[runs % 63], before.raster().px()[runs % 63]);
    // Three passes over 7 rows and 9 columns make 48 runs. The step that does the last one returns
    // false and isn't counted by the loop, hence the 1.
    EXPECT_EQ(runs + 1, 3 * (9 + 7));
    // A size of 7 by 9 has the same 63 pixels, so comparing counts alone would not notice the
    // change.
    aside.put_in_place(canvas.px(), {7, 9});
    EXPECT_TRUE(std::ranges::equal(canvas.px(), before.px()));
    aside.put_in_place(canvas.px(), canvas.size());
    EXPECT_TRUE(std::ranges::equal(canvas.px(), blurred.px()));
    EXPECT_THROW(BlurAside(canvas.raster(), -1), ArgumentError);
}

TEST(Canvas, TextPutsDownEachGlyphsCoverage) {
    const Gfx::Font& font = Gfx::font(Gfx::TITLE);
    Canvas drawn(60, 30, Theme::PANEL), expected = drawn;
    int pen = 5;
    // The byte FF is not valid UTF-8 and the newline has no glyph here, so each is drawn as a
    // question mark and moves the pen like one.
    for (const char32_t code : {U'j', U'é', U'?', U'?'}) {
        const Gfx::Glyph& glyph = font.glyph_for(code);
        // Coverage is stored row by row, so i % width is the column and i / width the row. A glyph
        // without coverage never enters the loop, which keeps a width of 0 from being divided by.
        for (int i = 0; const uint8_t coverage : font.coverage(glyph)) {
            expected.plot(pen + glyph.x_offset + i % glyph.width, 2 + glyph.y_offset + i / glyph.width, 0xC0FF8000,
                          coverage);
            ++i;
        }
        pen += glyph.advance;
    }
    EXPECT_EQ(drawn.text(5, 2, "jé\xFF\n", 0xC0FF8000, Gfx::TITLE), pen);
    EXPECT_EQ(first_difference(drawn, expected), "");
}

TEST(Canvas, ThePenStopsPastTheClipAndCentringRoundsDown) {
    Canvas canvas(20, 20);
    // Each glyph moves the pen by 8. From -8 it reaches 24, past the clip's end at 20, and stops
    // there instead of going on to 56.
    EXPECT_EQ(canvas.text(-8, 0, "abcdefgh", WHITE, Gfx::MONO), 24);
    EXPECT_EQ(canvas.text(INT_MAX, 0, "abc", WHITE), INT_MAX);
    // The text is 16 wide in an area of 11: -5 / 2 rounds down to -3, where plain integer division
    // would give -2.
    EXPECT_EQ(canvas.text_center(0, 0, 11, 20, "ab", WHITE, Gfx::MONO), -3 + 16);

    // A glyph that reaches left of its pen, from a pen at the clip's edge, still puts its pixels inside the clip: a
    // repaint of a damaged rectangle must give the pixels that a repaint of the whole screen gives.
    const Gfx::Font::Metrics& metrics = Gfx::font(Gfx::UI).metrics();
    // The position in the metrics is also the position in the table of code points, which leads
    // back from the glyph to its character. The check that one was found must come before it is
    // used.
    const auto reaching = std::ranges::find_if(metrics, [](const Gfx::Glyph& glyph) { return glyph.x_offset < 0; });
    ASSERT_NE(reaching, metrics.end());
    const std::string text = Utf8::encode(FontData::CODEPOINTS[reaching - metrics.begin()]);
    Canvas whole(20, 20), clipped = whole, blank = whole;
    clipped.clip(0, 0, 10, 20);
    EXPECT_EQ(whole.text(10, 0, text + text, WHITE), 10 + 2 * reaching->advance);
    // The pen returns unmoved from the clip's edge at 10, and yet the first glyph's pixels left of
    // it must have been drawn.
    EXPECT_EQ(clipped.text(10, 0, text + text, WHITE), 10);
    for (Canvas* outside_cut : {&whole, &clipped, &blank}) {
        // The clip has to be lifted first, or the fill would not reach columns 10 to 19 of the
        // clipped canvas. Blackening them in all three leaves just columns 0 to 9 to compare.
        outside_cut->noclip();
        outside_cut->fill(10, 0, 10, 20, BLACK);
    }
    EXPECT_NE(first_difference(whole, blank), "");
    EXPECT_EQ(first_difference(clipped, whole), "");
}

TEST(Canvas, ButtonsLightenUnderThePointer) {
    const std::pair<ButtonOptions, Color> cases[] = {
        {{}, Theme::PANEL}, {{.hot = true}, 0xFF3F414B}, {{.primary = true}, 0xFFE5245E}, {{true, true}, 0xFFE83E71}};
    for (const auto& [options, fill] : cases) {
        Canvas canvas(60, 30);
        canvas.button(canvas.bounds(), "■", options);
        // The three points are a corner, which the rounding leaves untouched at 0, the plain fill
        // left of the label, and the middle, which the square glyph of the label covers.
        EXPECT_THAT((std::array{canvas.get(0, 0), canvas.get(5, 15), canvas.get(30, 15)}),
                    ElementsAre(0, fill, Theme::TEXT));
    }
}

} // namespace
