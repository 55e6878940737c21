#pragma once

#include "lib/platform/hw.h"

// The size of the plasma's cells, fitted to the machine. It grows after a few slow frames in a row and shrinks after
// many fast ones, but never back to a size that has proved too slow.
class AdaptiveCell {
public:
    static constexpr int FINEST = 2, COARSEST = 8;
    static constexpr Ticks SLOW_TICKS = 6, FAST_TICKS = 3;
    static constexpr int SLOW_FRAMES = 3, FAST_FRAMES = 30;

    // In pixels.
    int size() const { return size_; }

    void count_frame(Ticks duration) {
        slow_frames_ = duration > SLOW_TICKS ? slow_frames_ + 1 : 0;
        fast_frames_ = duration < FAST_TICKS ? fast_frames_ + 1 : 0;
        if (slow_frames_ >= SLOW_FRAMES && size_ < COARSEST) {
            size_ *= 2;
            finest_ = size_;
            slow_frames_ = 0;
        } else if (fast_frames_ >= FAST_FRAMES && size_ > finest_) {
            size_ /= 2;
            fast_frames_ = 0;
        }
    }

private:
    int size_ = 4, finest_ = FINEST;
    int64_t slow_frames_ = 0, fast_frames_ = 0;
};
