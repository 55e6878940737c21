#pragma once

#include <optional>

#include "apps/games/theseus/theseus_cell.h"
#include "lib/platform/hw.h"

// Times the slide of the mouse from one cell to the next.
class TheseusMotion {
public:
    static constexpr Ticks MOVE_TICKS = 12;
    static constexpr int WHOLE_WAY = 256;

    explicit TheseusMotion(Ticks duration = MOVE_TICKS) : duration_(duration) {}

    bool active() const { return active_; }
    bool paused() const { return paused_tick_.has_value(); }
    TheseusCell from() const { return from_; }
    TheseusCell to() const { return to_; }

    void start(TheseusCell from, TheseusCell to, Ticks now);
    void cancel();
    void pause(Ticks now);
    void resume(Ticks now);

    bool done(Ticks now) const { return !active_ || elapsed(now) >= duration_; }
    // From 0 to WHOLE_WAY, slowing down toward the end.
    int progress(Ticks now) const;

private:
    Ticks elapsed(Ticks now) const { return paused_tick_.value_or(now) - start_tick_; }

    Ticks duration_;
    TheseusCell from_, to_;
    Ticks start_tick_ = 0;
    std::optional<Ticks> paused_tick_;
    bool active_ = false;
};
