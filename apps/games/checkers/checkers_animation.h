#pragma once

#include <algorithm>

#include "apps/games/checkers/checkers_board.h"
#include "lib/base/numbers.h"
#include "lib/platform/hw.h"

// A piece on its way along one or more hops, which the position has already made.
struct CheckersAnimation {
    static constexpr int HOP_TICKS = 16;

    CheckersMoves hops;
    Ticks started_at;

    int destination() const { return hops.back().to; }
    bool done(Ticks now) const { return now - started_at >= HOP_TICKS * count_of(hops); }

    // The hop under way, and how far it has got from 0 to 1.
    const CheckersMove& hop_at(Ticks now) const { return hops[index_at(now)]; }
    double progress_at(Ticks now) const {
        return std::clamp(static_cast<double>(now - started_at - index_at(now) * HOP_TICKS) / HOP_TICKS, 0.0, 1.0);
    }

private:
    Ticks index_at(Ticks now) const { return std::clamp<Ticks>((now - started_at) / HOP_TICKS, 0, count_of(hops) - 1); }
};
