#include "lib/sched/hog_watch.h"

#include <algorithm>
#include <new>

void HogWatch::enter_interpreter() {
    pin();
    if (interpreter_depth_++ == 0)
        watch_from(HW::hw_ticks());
}

int HogWatch::enter_live_call(Tessarine::ProgramOwner::Held program) {
    live_programs_.push_back(std::move(program));
    pin();
    if (live_depth_++ > 0)
        return live_depth_;
    live_call_started_ = HW::hw_ticks();
    if (interpreter_depth_ == 0)
        watch_from(live_call_started_);
    return live_depth_;
}

const Tessarine::ProgramOwner::Held* HogWatch::live_program() const {
    const auto given =
        std::ranges::find_if(live_programs_.rbegin(), live_programs_.rend(),
                             [](const Tessarine::ProgramOwner::Held& program) { return program != nullptr; });
    return given == live_programs_.rend() ? nullptr : &*given;
}

void HogWatch::begin_interpreted_step() {
    step_started_ = HW::hw_ticks();
    watch_from(*step_started_);
}

// A live call is short as a rule, and until it has tried our patience Ctrl+C is the app's own key for copying. An
// interpreted task is preempted inside its brackets too, so it holds up the desktop only while one step lasts: until
// then the keys are the desktop's, for whichever program they were typed for.
bool HogWatch::stoppable_now() const {
    if (step_started_)
        return HW::hw_ticks() - *step_started_ > PATIENCE;
    if (interpreter_depth_ > 0)
        return true;
    return live_depth_ > 0 && HW::hw_ticks() - live_call_started_ > PATIENCE;
}

bool HogWatch::take_notice() {
    if (notice_shown_ || HW::hw_ticks() - program_started_ < NOTICE_AFTER)
        return false;
    return notice_shown_ = true;
}

void HogWatch::watch_from(Ticks start) {
    program_started_ = start;
    notice_shown_ = false;
    system_calls_.stops.begin_stretch();
}

void HogWatch::pin() {
    if (!system_calls_.pin())
        throw std::bad_alloc();
}
