/*
 * start() rewinds the round; advance() resumes at the first unit not yet done.
 */
#include "apps/race/race_scene.h"

void RaceScene::start(int64_t round) {
    prepare(round);
    done_ = 0;
}

int RaceScene::advance(int count) {
    for (; count > 0 && done_ < units_; --count)
        work(done_++);
    return done_;
}
