#pragma once

#include <vector>

#include "lib/base/program_mark.h"
#include "lib/platform/hw.h"
#include "lib/ruby/scheduling.h"

// Watches the Ruby code that holds the processor in one task, during which no frame is drawn and no key is read.
// It knows from when Ctrl+C should be read ahead, and when the user should be told.
class HogWatch {
public:
    static constexpr Ticks PATIENCE = 50, NOTICE_AFTER = 200;

    // A program that an app runs inside its own step. Like the two below, it keeps its fiber: see SystemCalls.
    void enter_interpreter();
    void leave_interpreter() {
        --interpreter_depth_;
        system_calls_.unpin();
    }
    // A call from a live app's window into its Ruby object, which runs for the app's program if it is given one, and
    // for the caller's if not. Answers how many are open.
    int enter_live_call(Tessarine::ProgramOwner::Held program = {});
    void leave_live_call() {
        --live_depth_;
        live_programs_.pop_back();
        system_calls_.unpin();
    }
    // The program of the innermost open call that has one: nobody when none does.
    const Tessarine::ProgramOwner::Held* live_program() const;
    Tessarine::SystemCalls& system_calls() { return system_calls_; }
    const Tessarine::SystemCalls& system_calls() const { return system_calls_; }
    // Whether the Ruby code that runs is the task's own, and not code that the system runs for it, which may swallow
    // what is raised in it.
    bool in_own_code() const { return live_depth_ == 0 && system_calls_.depth == 0; }
    void begin_interpreted_step();
    // Native code that must not be left half-way, while it runs Ruby code.
    void hold() {
        pin();
        ++holds_;
    }
    void release() {
        --holds_;
        system_calls_.unpin();
    }
    bool held() const { return holds_ > 0; }

    bool stoppable_now() const;
    // True once for each stretch of code, when it has run for NOTICE_AFTER.
    bool take_notice();

private:
    void pin();
    void watch_from(Ticks start);

    int interpreter_depth_ = 0;
    int live_depth_ = 0;
    // Kept with the task, so that a task killed in a call drops the programs of its calls along with it.
    std::vector<Tessarine::ProgramOwner::Held> live_programs_;
    Tessarine::SystemCalls system_calls_;
    int holds_ = 0;
    Ticks live_call_started_ = 0;
    std::optional<Ticks> step_started_;
    Ticks program_started_ = 0;
    bool notice_shown_ = false;
};
