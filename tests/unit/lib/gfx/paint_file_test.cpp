/*
 * Text pictures go through PaintFile::decode and encode in both directions: encoded pixels must
 * come back, a text with a bad title, size or number of rows must be refused, and a faulty row
 * must spoil nothing beyond itself.
 */
#include <gmock/gmock.h>

#include "lib/gfx/paint_file.h"
#include "tests/support/drawing/drawing_calls.h"

namespace {

using testing::ElementsAreArray;

constexpr Color R = 0xFFFF0000, G = 0xFF00FF00, W = Gfx::WHITE, K = Gfx::BLACK;

TEST(PaintFile, WritesRunsAndRepeatsOnlyTheRowAbove) {
    const std::string text =
        "Velmar paint 1\n4 4\n3:E5245E 1:FFFFFF\n=\n1:0EA5A4 2:4C9AFF 1:000001\n3:E5245E 1:FFFFFF\n";
    const Canvas picture = PaintFile::decode(text).value();
    EXPECT_EQ(picture.get(2, 1), 0xFFE5245E);
    EXPECT_EQ(PaintFile::encode(picture), text);
    // The title line takes 15 bytes, "640 380" takes 8, the first row "640:FFFFFF" takes 11 and
    // the 379 repeats take 2 each, newlines included: 792.
    EXPECT_EQ(PaintFile::encode(Canvas(640, 380, W)).size(), 792u);
}

TEST(PaintFile, NoiseComesBackExactlyButOpaque) {
    for (const Size size : {Size{1, 1}, Size{97, 31}, Size{PaintFile::MAX_SIDE, 2}, Size{2, PaintFile::MAX_SIDE}}) {
        Canvas picture = noise(size, 7);
        const Canvas back = PaintFile::decode(PaintFile::encode(picture)).value();
        // A run stores six hex digits without alpha, so the noise is made opaque before it is
        // compared.
        std::ranges::transform(picture.px(), picture.px().begin(), Gfx::opaque);
        EXPECT_TRUE(back.size() == size && std::ranges::equal(back.px(), picture.px())) << size.width;
    }
}

TEST(PaintFile, RefusesWhatIsNoPicture) {
    for (const char* text : {"", "\n", "Velmar paint 1", "Velmar paint 1\r\n1 1\r\n=\r\n", "velmar paint 1\n1 1\n=\n"})
        EXPECT_FALSE(PaintFile::decode(text)) << text;
    // 4294967297 is 2^32 + 1 and would pass for 1 if cut to 32 bits. Blank lines at the end do not
    // make up for missing rows.
    for (const char* rest : {"1\n=", "0 1\n=", "1 -1\n=", "2049 1\n=", "1x1\n=", "4294967297 1\n=",
                             "1 99999999999999999999999\n=", "1 1", "1 1\n\n\n", "1 2\n=\n\n", "\xFF \xFE\n="})
        EXPECT_FALSE(PaintFile::decode(std::string("Velmar paint 1\n") + rest)) << rest;
}

TEST(PaintFile, AFaultyRowPaintsWhatItCanAndStaysInItsRow) {
    // Runs of 0, -3 and x paint nothing, while "1" and "1:" each paint a black pixel for want of a
    // colour. A count too large fills the row, and what no run reaches stays white.
    const std::pair<std::string, std::vector<Color>> cases[] = {
        {"2:FF0000 5:00FF00 1:FF0000", {R, R, G, G}},
        {"\t1:ff0000 \r 1:00ff00 ", {R, G, W, W}},
        {"0:FF0000 -3:FF0000 x:FF0000 1 1:", {K, K, W, W}},
        {"1:00FF00 99999999999999999999999:FF0000", {G, R, R, R}},
        {"4294967297:00FF00", {G, G, G, G}},
        {"=", {W, W, W, W}},
        {"", {W, W, W, W}},
    };
    for (const auto& [line, pixels] : cases) {
        // The second row's "= " ends in a space and is no repeat mark, so that row stays white
        // under a painted one.
        const Canvas picture = PaintFile::decode("Velmar paint 1\n 4 2 extra\n" + line + "\n= \nmore").value();
        EXPECT_THAT(picture.row(0), ElementsAreArray(pixels)) << line;
        EXPECT_THAT(picture.row(1), testing::Each(W)) << line;
    }
}

} // namespace
