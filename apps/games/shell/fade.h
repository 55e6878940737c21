#pragma once

#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"

// The integer arithmetic of the games' fades and pulses. A progress runs from 0 to DONE.
namespace Fade {

constexpr int DONE = 256;
constexpr int PULSE_TICKS = 90;

constexpr int linear(Ticks elapsed, int duration) {
    if (elapsed <= 0)
        return 0;
    return elapsed >= duration ? DONE : static_cast<int>(elapsed) * DONE / duration;
}

// Starts and ends slowly.
constexpr int smooth(Ticks elapsed, int duration) {
    const int raw = linear(elapsed, duration);
    return raw * raw * (3 * DONE - 2 * raw) / (DONE * DONE);
}

// Climbs from 0 to half of PULSE_TICKS and falls back, once in that many ticks.
constexpr int pulse_wave(Ticks now) {
    const int phase = static_cast<int>(now % PULSE_TICKS);
    return std::min(phase, PULSE_TICKS - phase);
}

// A thing fades by being drawn as usual and then painted over in the window's colour: less and less by a cover, more
// and more by a veil.
void cover(Canvas& canvas, Rect area, int progress);
void veil(Canvas& canvas, Rect area, int progress);

} // namespace Fade
