/*
 * Copies finished pixels into the frame of the newest living Target, for C++ callers and, after
 * bind(), for Ruby.
 */
#include "apps/race/race_board.h"

#include "lib/base/numbers.h"
#include "lib/ruby/binding.h"

namespace RaceBoard {
namespace {

std::span<Color> target_frame;

} // namespace

Target::Target(std::span<Color> frame) : previous_(std::exchange(target_frame, frame)) {}

Target::~Target() {
    target_frame = previous_;
}

int deliver(std::span<const Color> pixels, int from, int first, int count) {
    if (from < 0 || first < 0)
        throw IndexError("negative index {}", std::min(from, first));
    // With 10 pixels, from 4, count 20 and 3 places left in the frame, this gives min(20, 6, 3) =
    // 3.
    count = std::min({count, count_of(pixels) - from, count_of(target_frame) - first});
    if (count > 0)
        std::ranges::copy(pixels.subspan(from, count), target_frame.begin() + first);
    return count;
}

void bind() {
    Tessarine::Module("RaceBoard").def("deliver", [](const std::vector<Color>& pixels, int from, int first, int count) {
        return deliver(pixels, from, first, count);
    });
}

} // namespace RaceBoard
