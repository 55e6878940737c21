#pragma once

#include <algorithm>
#include <cstdint>

#include "boot/primitives.h"

// The tick counter. A timer interrupt that the machine could not take in time is lost: an emulator whose own work
// holds up its timers, or firmware that takes the processor away, merges several periods into one interrupt. Counting
// interrupts alone would let every clock, timeout and animation fall behind, so once the processor's time-stamp
// counter has been measured against the timer, each interrupt counts the periods that have passed.
//
// The periods are reckoned from an anchor: the timer's start, at first. An interrupt comes a little after its period
// ends, never before, so every later one falls in the period it ends. One in a period already counted is of three
// kinds. Right after a catch-up it is the timer delivering, late, a period that the catch-up counted: it counts
// nothing. Less than half a period after the interrupt before, it is the period's own, which followed one of the period
// before that came so late that it landed in this period and counted it: it counts nothing either. Otherwise it came
// sooner after its own period than the anchor: the timer runs a little faster than the two measured rates say, and it
// counts one tick and becomes the anchor.
//
// A catch-up counts no more periods than have passed since the interrupt before, to the nearest: should the timer run
// a little slower than the rates say, the periods reckoned from the anchor run ahead of the interrupts, one more every
// so many, though each came one period after the last.
class TickCount {
public:
    Ticks now() const { return ticks_; }

    // Just before the timer starts, with the time-stamp counter as it reads then. 0 counts each interrupt as one tick.
    void count_by(uint64_t cycles_per_tick, uint64_t stamp) {
        cycles_per_tick_ = cycles_per_tick;
        anchor(ticks_, stamp);
    }

    // At each timer interrupt, with the time-stamp counter as it reads then.
    void interrupt(uint64_t stamp) {
        const Ticks next = ticks_ + 1;
        if (cycles_per_tick_ == 0 || stamp < anchor_stamp_)
            return anchor(next, stamp);
        const Ticks due = anchor_ticks_ + static_cast<Ticks>((stamp - anchor_stamp_) / cycles_per_tick_);
        const bool went_back = stamp < last_stamp_;
        const uint64_t since_last = went_back ? 0 : stamp - last_stamp_;
        last_stamp_ = stamp;
        if (due >= next) {
            const Ticks passed = static_cast<Ticks>((since_last + cycles_per_tick_ / 2) / cycles_per_tick_);
            ticks_ = std::max(next, std::min(due, ticks_ + passed));
            owed_ = ticks_ - next;
        } else if (owed_ > 0) {
            --owed_;
        } else if (went_back || since_last >= cycles_per_tick_ / 2) {
            anchor(next, stamp);
        }
    }

private:
    void anchor(Ticks ticks, uint64_t stamp) {
        ticks_ = ticks;
        anchor_ticks_ = ticks;
        anchor_stamp_ = stamp;
        last_stamp_ = stamp;
        owed_ = 0;
    }

    volatile Ticks ticks_ = 0;
    uint64_t cycles_per_tick_ = 0;
    Ticks anchor_ticks_ = 0;
    uint64_t anchor_stamp_ = 0;
    // The stamp of the interrupt before.
    uint64_t last_stamp_ = 0;
    // The periods of the last catch-up whose interrupts may still come.
    Ticks owed_ = 0;
};
