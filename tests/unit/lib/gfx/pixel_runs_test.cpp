#include <numeric>

#include <gtest/gtest.h>

#include "lib/gfx/pixel_runs.h"

namespace {

// A copy is the pixels of the plain loop from left to right, whatever the run's and the source's places against the
// 16-byte lines, its length, and how it overlaps its source; and it writes nothing outside the run.
TEST(PixelRuns, ACopyIsTheLoopFromLeftToRight) {
    constexpr int SPACE = 6000;
    std::vector<Color> pixels(SPACE), expected(SPACE);
    int aligned = 0;
    while (reinterpret_cast<uintptr_t>(&pixels[aligned]) % 16 != 0)
        ++aligned;
    const int base = aligned + 1500; // room on both sides for the overlapping cases

    for (const int count : {0, 1, 3, 4, 5, 15, 16, 17, 19, 31, 64, 67, 1280, 1283})
        for (int run_offset = 0; run_offset < 4; ++run_offset)
            for (const int shift : {-1400, -67, -17, -16, -5, -4, -1, 1, 3, 4, 15, 16, 33, 1400}) {
                std::iota(pixels.begin(), pixels.end(), Color{0xFF000000});
                expected = pixels;
                const int run = base + run_offset, source = run + shift;
                for (int i = 0; i < count; ++i)
                    expected[run + i] = expected[source + i];
                PixelRuns::copy(&pixels[run], &pixels[source], count);
                ASSERT_EQ(pixels, expected) << count << " pixels at " << run_offset << " moved by " << shift;
            }
}

} // namespace
