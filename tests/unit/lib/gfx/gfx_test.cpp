/*
 * Checks rectangles, colours, edge coverage, the theme accent and fonts, mostly through tables of
 * inputs and exact expected results. The accent and mobile mode are shared state that outlives a
 * test, so tests that change them set them back before the next one runs. Some cases build on
 * others: the primary button is drawn to confirm the ink chosen for an accent, and the mobile
 * fonts are compared with the scaled ones. Expected numbers depend on rounding, so a change from
 * truncating to rounding shows up here as a difference of one.
 */
#include <climits>

#include <gmock/gmock.h>

#include "lib/base/error.h"
#include "lib/base/scope_exit.h"
#include "lib/gfx/gfx.h"
#include "lib/gfx/theme.h"
#include "tests/support/pictures/pictures.h"

namespace {

using testing::ElementsAre;

TEST(Rect, NeverHasANegativeSizeAndSaturates) {
    EXPECT_EQ(Rect::between(10, 10, 5, 20), Rect::at(10, 10, 0, 10));
    // Ten less six on either side would be -2, which becomes empty.
    EXPECT_TRUE(Rect::at(0, 0, 10, 10).inset(6).empty());
    EXPECT_EQ(Rect::at(INT_MAX - 1, 0, 10, 10).right(), INT_MAX);
    // The true width is 2^32 - 1, so the subtraction must not be done in plain int.
    EXPECT_EQ(Rect::between(INT_MIN, 0, INT_MAX, 1).width(), INT_MAX);
}

TEST(Rect, MeetsJoinsAndSurrounds) {
    constexpr Rect A = Rect::between(0, 0, 10, 10), B = Rect::between(5, 6, 20, 30);
    EXPECT_EQ(A.intersection(B), Rect::between(5, 6, 10, 10));
    EXPECT_EQ(A.united(B), Rect::between(0, 0, 20, 30));
    EXPECT_TRUE(A.intersects(B) && A.contains(A) && A.contains(9, 0));
    // Right and bottom edges are exclusive: x = 10 lies outside, and rectangles that only touch do
    // not intersect.
    EXPECT_FALSE(A.intersects(A.moved(10, 0)) || A.contains(B) || A.contains(10, 0));
    // The order is top, bottom, left, right. Top and bottom take the full width and the sides only
    // the hole's rows, so no pixel is covered twice.
    EXPECT_THAT(A.around(Rect::between(2, 3, 6, 7)),
                ElementsAre(Rect::between(0, 0, 10, 3), Rect::between(0, 7, 10, 10), Rect::between(0, 3, 2, 7),
                            Rect::between(6, 3, 10, 7)));
    EXPECT_THAT(A.around(A), ElementsAre());
    // Halves round down, also below zero: (10 - 15) / 2 is -3, where integer division would give
    // -2.
    EXPECT_EQ(A.centered({15, 5}), Rect::at(-3, 2, 15, 5));
    EXPECT_EQ(B.bottom_strip(4).right_strip(3), Rect::between(17, 26, 20, 30));
}

TEST(Color, HasTheWorkedValues) {
    using namespace Gfx;
    // Partial results of over fit (base * (255 - a) + top * a + 128) >> 8 per channel. White over
    // white at 128 is thus 65153 >> 8 = 254, one darker than either input. The ends bypass this: 0
    // returns the base with its alpha untouched, 255 the top colour made opaque. An amount of 1.9
    // counts as 1 in blend, while mix scales to 256 and rounds, so 0.14 becomes 35.84, then 36.
    const std::pair<Color, Color> cases[] = {
        {rgb(255, 0, 3, 0x80), 0x80FF0003},
        {alpha(0xFF123456, 0x40), 0x40123456},
        {over(BLACK, WHITE, 128), 0xFF808080},
        {over(BLACK, WHITE, 254), 0xFFFDFDFD},
        {over(WHITE, WHITE, 128), 0xFFFEFEFE},
        {over(0xFF0000FF, 0xFFFF0000, 0x40), 0xFF4000BE},
        {over(WHITE, 0x00123456, 255), 0xFF123456},
        {over(0x00ABCDEF, WHITE, 0), 0x00ABCDEF},
        {over(Theme::WINDOW, Theme::SELECTION, 0x66), 0xFF2F4F7C},
        {blend(BLACK, WHITE, 1.9), 0xFF010101},
        {mix256(0, WHITE, 128), 0x7F7F7F7F},
        {mix256(BLACK, WHITE, 256), WHITE},
        {lerp(0xFF102030, BLACK, 0), 0x00102030},
        {mix(0, WHITE, 0.14), mix256(0, WHITE, 36)},
        {mix(WHITE, 0, 0.5 / 256), mix256(WHITE, 0, 1)},
        {mix(BLACK, WHITE, 1e308), WHITE},
        {mix(BLACK, WHITE, -1), BLACK},
    };
    for (const auto& [computed, expected] : cases)
        EXPECT_EQ(computed, expected) << std::hex << expected;
    // A huge finite amount is clamped, but infinity raises just as NaN does.
    for (const double amount : {NAN, INFINITY})
        EXPECT_EQ(attempt([&] { mix(0, 0, amount); }).value().class_name(), "FloatDomainError");
}

TEST(Coverage, RampsAcrossSidesAndArcs) {
    // Coverage is the depth inside the outline plus a half, clamped to 0..1, times 255 and
    // truncated. At (1, 1) with radius 4 the arc's centre is (4, 4), 4.243 away, so 4.5 - 4.243 =
    // 0.257 gives 65.
    const struct {
        double x, y, radius;
        int coverage;
    } cases[] = {{0.5, 5.5, 0, 255}, {0, 5, 0, 127},     {-0.25, 5, 0, 63},  {-0.5, 5, 0, 0},  {0.5, 0.5, 4, 0},
                 {1, 1, 4, 65},      {8.5, 8.5, 4, 245}, {2.5, 2.5, 4, 255}, {0.5, 4, 4, 255}, {NAN, NAN, 4, 0}};
    for (const auto& [x, y, radius, coverage] : cases)
        EXPECT_EQ(Gfx::coverage(x, y, {0, 0, 10, 10, radius}), coverage) << x << ", " << y;
    // Two radii of 6 exceed the width of 10, leaving no inner range to clamp to.
    EXPECT_THROW(Gfx::nearest_inner(1, 20, {0, 0, 10, 30, 6}), ArgumentError);
    // Integers stay exact where a double would round.
    constexpr int64_t FAR = int64_t{1} << 60;
    // Doubles near 2^60 are 256 apart, so FAR + 1 would collapse onto the left side and give 127.
    EXPECT_EQ(Gfx::coverage(FAR + 1, 5, {FAR, 0, 10, 10, 0}), 255);
}

// Each coordinate is the point's own or a side's, of whichever kind that one has.
TEST(Coverage, TheNearestInnerPointKeepsEachNumbersKind) {
    const struct {
        Number px, py;
        Gfx::RoundedRect shape;
        Gfx::NumberPoint nearest;
    } cases[] = {
        {1, 20, {0, 0, 10, 30, 4}, {4, 20}},   {0, 0, {0, 0, 10, 10, 4}, {4, 4}},
        {1.5, 20, {0, 0, 10, 30, 4}, {4, 20}}, {5.5, 2, {0, 0, 10, 10, 4.0}, {5.5, 4.0}},
        {0, 0, {0.5, 0, 10, 10, 4}, {4.5, 4}},
    };
    const auto kinds = [](Gfx::NumberPoint point) { return std::pair(point.x.is_integer(), point.y.is_integer()); };
    for (const auto& [px, py, shape, nearest] : cases) {
        const Gfx::NumberPoint found = Gfx::nearest_inner(px, py, shape);
        EXPECT_EQ(found, nearest);
        // Kinds are compared separately, so the check does not depend on how 4 and 4.0 compare.
        EXPECT_EQ(kinds(found), kinds(nearest)) << px.real() << ", " << py.real();
    }
}

TEST(Theme, TheLightAccentFollowsTheAccent) {
    // Needs the default accent to be in force on entry.
    EXPECT_EQ(Theme::accent_light(), 0xFFEC658E);
    Theme::set_accent(0);
    EXPECT_EQ(Theme::accent_light(), 0xFF4C4C4C);
    Theme::set_accent(Theme::ACCENT);
}

// White stays on the dark accents; on the light ones, text turns dark, as it does on a primary button.
TEST(Theme, TextOnALightAccentIsDark) {
    const std::pair<Color, Color> cases[] = {
        {Theme::ACCENT, Gfx::WHITE}, {0xFF7C5CFF, Gfx::WHITE},    {0xFF3B82F6, Gfx::WHITE},
        {0xFF14B8A6, Theme::WINDOW}, {0xFF2FB56A, Theme::WINDOW}, {0xFFF59E0B, Theme::WINDOW},
    };
    for (const auto& [accent, ink] : cases) {
        Theme::set_accent(accent);
        EXPECT_EQ(Theme::on_accent(), ink) << std::hex << accent;
        Canvas canvas(120, 40, Gfx::BLACK);
        canvas.button(canvas.bounds(), "24-hour", {.primary = true});
        // The label is drawn in the theme's text colour, not pure white. Only fully inked pixels
        // match it exactly, as blended edges differ.
        const Color label = ink == Gfx::WHITE ? Theme::TEXT : Theme::WINDOW;
        EXPECT_GT(std::ranges::count(canvas.px(), label), 10) << std::hex << accent;
    }
    Theme::set_accent(Theme::ACCENT);
}

TEST(Fonts, LookUpGlyphRows) {
    // ASCII rows fit the code minus 32, which puts '?' at 31, the row that control characters and
    // unknown codes fall back to.
    const std::pair<char32_t, int> cases[] = {{' ', 0},      {'~', 94},   {0x2014, 95},  {0x2026, 102},
                                              {0x2630, 120}, {0xE9, 127}, {0x23F8, 142}, {0x2500, 154},
                                              {0xB7, 155},   {'\n', 31},  {127, 31},     {0x1F600, 31}};
    for (const auto& [code, row] : cases)
        EXPECT_EQ(Gfx::glyph(code), row);
    EXPECT_EQ(Gfx::text_width("10:45"), 41);
    // 0xC3 opens a two-byte UTF-8 sequence that never ends, yet the text is still measured.
    EXPECT_EQ(Gfx::text_width("\n\xC3"), 14);
}

TEST(Fonts, AreRenderedToTheirMetricsWithInkInEveryGlyph) {
    // Ascent, line height, and the advances of a space, a digit and an M.
    const std::array<int, 5> expected[] = {{13, 17, 4, 9, 12}, {13, 17, 5, 10, 14}, {13, 17, 8, 8, 8},
                                           {12, 15, 4, 8, 10}, {21, 27, 8, 15, 22}, {52, 66, 18, 36, 48}};
    // Must stop the test on a mismatch, because the loop indexes expected by font.
    ASSERT_EQ(Gfx::fonts().size(), std::size(expected));
    for (int id = 0; const Gfx::Font& font : Gfx::fonts()) {
        for (char32_t digit = '0'; digit <= '9'; ++digit)
            EXPECT_EQ((std::array{font.ascent(), font.line_height(), font.glyph_for(' ').advance,
                                  font.glyph_for(digit).advance, font.glyph_for('M').advance}),
                      expected[id]);
        // Skips the space, which has no ink; max needs a non-empty range.
        for (const Gfx::Glyph& glyph : std::span(font.metrics()).subspan(1)) {
            EXPECT_GT(std::ranges::max(font.coverage(glyph)), 100);
            EXPECT_LE(glyph.y_offset + glyph.height, font.line_height());
            EXPECT_TRUE(FontId(id) != Gfx::MONO || glyph.advance == 8);
        }
        ++id;
    }
}

// Solid and to the pixel, so that a row of them joins without seams and neighbours do not overlap.
TEST(Fonts, BlocksAndBoxLinesFillTheirCellToTheEdge) {
    for (const Gfx::Font& font : Gfx::fonts()) {
        // Returns the bounding box of all inked pixels, reading the coverage row by row. Requiring
        // as many 255s as the box has pixels rules out holes and soft edges.
        const auto ink = [&](char32_t code) {
            const Gfx::Glyph& glyph = font.glyph_for(code);
            const auto coverage = font.coverage(glyph);
            std::optional<Rect> inked;
            for (int i = 0; i < glyph.width * glyph.height; ++i) {
                const Rect pixel = Rect::at(glyph.x_offset + i % glyph.width, glyph.y_offset + i / glyph.width, 1, 1);
                if (coverage[i])
                    inked = inked ? inked->united(pixel) : pixel;
            }
            EXPECT_EQ(std::ranges::count(coverage, 255), inked.value().area()) << uint32_t{code};
            return *inked;
        };
        const int advance = font.glyph_for(U'█').advance, line = font.line_height();
        EXPECT_EQ(ink(U'█'), Rect::at(0, 0, advance, line));
        EXPECT_EQ(ink(U'▌'), Rect::at(0, 0, advance / 2, line));
        EXPECT_EQ(ink(U'─').width(), font.glyph_for(U'─').advance);
        EXPECT_EQ(ink(U'│').height(), line);
    }
}

TEST(Fonts, ShrinkInMobileMode) {
    EXPECT_EQ(&Gfx::font(Gfx::CLOCK_TIME), &Gfx::font(Gfx::BOLD));
    Gfx::set_mobile(true);
    // Restores the mode even if an exception leaves the test early.
    const ScopeExit restore([] { Gfx::set_mobile(false); });
    // At 75 percent, 13 and 17 become 9.75 and 12.75, rounded to 10 and 13.
    const std::tuple<FontId, int, int> cases[] = {
        {Gfx::UI, 10, 13}, {Gfx::HUGE, 39, 50}, {Gfx::CLOCK_TIME, 7, 9}, {Gfx::CLOCK_DATE, 6, 8}};
    for (const auto& [id, ascent, line_height] : cases)
        EXPECT_EQ(std::pair(Gfx::font(id).ascent(), Gfx::line_height(id)), std::pair(ascent, line_height));
    const Gfx::Glyph& a = Gfx::font(Gfx::UI).glyph_for('A');
    EXPECT_EQ(a, (Gfx::Glyph{8, 0, 2, 8, 8, a.bitmap_offset}));
    // Comparing addresses shows that repeated requests share one font object.
    EXPECT_EQ(&Gfx::font(Gfx::UI), &Gfx::scaled_font(Gfx::UI, 75));
    EXPECT_THROW(Gfx::font(FontId(-1)), ArgumentError);
    EXPECT_THROW(Gfx::scaled_font(Gfx::UI, INT_MAX), ArgumentError);
}

TEST(Fonts, ScaleByTheMeanOfEachBox) {
    const Gfx::Font::Metrics metrics{{{4, 0, 0, 4, 0, 0}, {5, -3, -1, 4, 2, 0}}};
    const Gfx::Font half = Gfx::Font::scaled({10, 12, metrics, {0, 255, 255, 0, 255, 255, 0, 0}}, 50);
    EXPECT_EQ(half.metrics()[0], (Gfx::Glyph{2, 0, 0, 0, 0, 0}));
    // The advance of 2.5 rounds up to 3, while offsets round down: -1.5 to -2 and -0.5 to -1.
    EXPECT_EQ(half.metrics()[1], (Gfx::Glyph{3, -2, -1, 2, 1, 0}));
    // Boxes of 2 by 2 start at the glyph's own corner: (0 + 255 + 255 + 255) / 4 truncates to 191,
    // and 255 / 4 to 63.
    EXPECT_THAT(half.bitmap(), ElementsAre(191, 63));
    // The second glyph needs 4 * 2 = 8 coverage values, so a bitmap of two is refused on
    // construction.
    EXPECT_THROW(Gfx::Font(10, 12, metrics, {0, 255}), IndexError);
}

} // namespace
