/*
 * Each tick counts a frame into the current span, and a span that has lasted long enough goes to
 * the history and makes way for the next.
 */
#include "apps/system_monitor/load_sampler.h"

#include <utility>

#include "lib/platform/port.h"
#include "lib/platform/precise_time.h"

bool LoadSampler::tick(Scheduler& scheduler) {
    if (stopped_)
        return false;
    // The count starts again at every tick, so more than one round means the scheduler went round
    // without a frame.
    const bool missed_frames = std::exchange(rounds_since_frame_, 0) > 1;
    if (missed_frames || !probe_.alive()) {
        if (!probe_.alive())
            probe_.start(scheduler);
        begin_span(scheduler);
        return true;
    }

    ++frames_;
    // Counted from the frame after the drawing, or a window that is slow to draw would be drawn in every frame.
    if (!next_sample_)
        next_sample_ = Port::ticks() + SAMPLE_TICKS;
    if (Port::ticks() < *next_sample_)
        return false;
    record_span(scheduler);
    return true;
}

void LoadSampler::stop() {
    // Without this flag the next tick would find the probe dead and start it again.
    stopped_ = true;
    probe_.stop();
}

void LoadSampler::begin_span(const Scheduler& scheduler) {
    span_start_ = {PreciseTime::micros(), scheduler.halted_micros()};
    frames_ = 0;
    next_sample_.reset();
}

void LoadSampler::record_span(const Scheduler& scheduler) {
    history_.record({.micros = PreciseTime::micros() - span_start_.micros,
                     .halted_micros = scheduler.halted_micros() - span_start_.halted_micros,
                     .frames = frames_},
                    HW::hw_stat());
    begin_span(scheduler);
}
