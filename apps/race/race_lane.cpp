/*
 * Works an engine through rounds in slices whose size follows their measured time. run() repeats
 * work_slice(), which advances the engine, delivers the new pixels into frame_ and closes a
 * finished round. An engine that has failed ends the loop, and the slice in which it failed is
 * neither counted nor delivered.
 */
#include "apps/race/race_lane.h"

#include "apps/race/race_board.h"
#include "apps/race/race_scenes.h"

RaceLane::RaceLane(std::unique_ptr<RaceEngine> engine, Start start, MicrosClock clock)
    : engine_(std::move(engine)),
      clock_(clock),
      warming_(start == Start::WARM_UP),
      frame_(RaceScenes::WIDTH * RaceScenes::HEIGHT, BLANK) {
    start_round(0);
}

void RaceLane::run(int64_t budget, Until until) {
    const int64_t started = clock_();
    while (!failed()) {
        if (round_finished())
            start_round(round_ + 1);
        work_slice();
        if ((until == Until::ROUND_FINISHED && round_finished()) || clock_() - started >= budget)
            return;
    }
}

void RaceLane::start_round(int64_t round) {
    round_ = round;
    done_ = 0;
    spent_ = 0;
    engine_->start(round);
}

void RaceLane::work_slice() {
    const int64_t before = clock_();
    const int answer = engine_->advance(std::min(slice_, units() - done_));
    const int64_t elapsed = clock_() - before;
    if (failed())
        return;

    // No round takes no time, so that times can be divided by.
    spent_ += std::max<int64_t>(elapsed, 1);
    const int done = std::clamp(answer, done_, units());
    const RaceBoard::Target target(frame_);
    engine_->deliver(done_, done - done_);
    done_ = done;

    resize_slice(elapsed);
    if (round_finished())
        finish_round();
}

void RaceLane::resize_slice(int64_t elapsed) {
    // Slices under 6 ms double and those over 24 ms halve; the wide gap between keeps the size
    // from swinging to and fro.
    if (elapsed < SLICE_MICROS / 2 && slice_ < units())
        slice_ *= 2;
    else if (elapsed > SLICE_MICROS * 2 && slice_ > 1)
        slice_ /= 2;
}

void RaceLane::finish_round() {
    // After the warm-up the same round starts again with done_ at 0, so run() goes on with it and
    // no time is kept.
    if (std::exchange(warming_, false))
        return start_round(round_);
    times_[round_ % TIMES_KEPT] = spent_;
    last_ = Result{round_, spent_, engine_->solutions()};
}
