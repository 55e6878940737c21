#pragma once

#include <cstdint>

#include "boot/primitives.h"

// The tick counter. A timer interrupt that the machine could not take in time is lost: an emulator whose own work
// holds up its timers, or firmware that takes the processor away, merges several periods into one interrupt. Counting
// interrupts alone would let every clock, timeout and animation fall behind, so once the processor's time-stamp
// counter has been measured against the timer, each interrupt counts the periods that have passed.
//
// The periods are reckoned from an earlier interrupt, the anchor. An interrupt comes a little after its period ends,
// never before, so reckoned from the interrupt that came soonest after its own, every later one falls in the period
// it ends. Where the stamps count fewer periods than there were interrupts, this interrupt came sooner after its own
// than the anchor did: it counts one tick all the same, and becomes the anchor. That also keeps the count with the
// timer where the two measured rates differ a little.
class TickCount {
public:
    Ticks now() const { return ticks_; }

    // 0 counts each interrupt as one tick.
    void count_by(uint64_t cycles_per_tick) {
        cycles_per_tick_ = cycles_per_tick;
        anchored_ = false;
    }

    // At each timer interrupt, with the time-stamp counter as it reads then.
    void interrupt(uint64_t stamp) {
        const Ticks next = ticks_ + 1;
        if (cycles_per_tick_ == 0 || !anchored_ || stamp < anchor_stamp_)
            return anchor(next, stamp);
        const Ticks due = anchor_ticks_ + static_cast<Ticks>((stamp - anchor_stamp_) / cycles_per_tick_);
        if (due < next)
            return anchor(next, stamp);
        ticks_ = due;
    }

private:
    void anchor(Ticks ticks, uint64_t stamp) {
        ticks_ = ticks;
        anchor_ticks_ = ticks;
        anchor_stamp_ = stamp;
        anchored_ = true;
    }

    volatile Ticks ticks_ = 0;
    uint64_t cycles_per_tick_ = 0;
    bool anchored_ = false;
    Ticks anchor_ticks_ = 0;
    uint64_t anchor_stamp_ = 0;
};
