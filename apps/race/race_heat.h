#pragma once

#include "apps/race/race_lane.h"
#include "apps/race/race_scenes.h"

// One scene running in both lanes, from a start or restart until the next.
class RaceHeat {
public:
    // Microseconds of work in a frame.
    static constexpr int64_t COMPILED_BUDGET = 8'000, INTERPRETED_BUDGET = 20'000;

    explicit RaceHeat(RaceScenes::Kind kind);

    // Lets both lanes work for one frame.
    void run();
    void toggle_pause() { paused_ = !paused_; }

    RaceScenes::Kind kind() const { return kind_; }
    const RaceScenes::Entry& scene() const { return RaceScenes::entry(kind_); }
    bool paused() const { return paused_; }
    const RaceLane& compiled() const { return compiled_; }
    const RaceLane& interpreted() const { return interpreted_; }

private:
    RaceScenes::Kind kind_;
    RaceLane compiled_, interpreted_;
    bool paused_ = false;
};
