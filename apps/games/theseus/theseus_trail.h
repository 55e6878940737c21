#pragma once

#include <bitset>
#include <deque>

#include "apps/games/theseus/theseus_cell.h"

// Where the mouse has been in a run: every cell, and its newest moves. A run may never end, so older moves are dropped.
class TheseusTrail {
public:
    static constexpr size_t MAX_SEGMENTS = 1024;

    struct Segment {
        TheseusCell from, to;
    };

    void add(Segment segment) {
        visited_.set(segment.from.index()).set(segment.to.index());
        segments_.push_back(segment);
        if (segments_.size() > MAX_SEGMENTS)
            segments_.pop_front();
    }

    // Oldest first.
    const std::deque<Segment>& segments() const { return segments_; }
    bool visited(TheseusCell cell) const { return visited_[cell.index()]; }

private:
    std::deque<Segment> segments_;
    std::bitset<TheseusRules::N_CELLS> visited_;
};
