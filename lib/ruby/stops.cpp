#include "lib/ruby/stops.h"

#include <algorithm>

// The transitions, from what is asked and what is under way:
//
//   transition           from                        to
//   ask()                NOTHING                     INTERRUPT
//                        INTERRUPT_AGAIN             ABORT
//                        (any)                       the same, one more unheeded, and one more typed for a Ctrl+C
//   take(), aside        INTERRUPT                   INTERRUPT_AGAIN, raised
//   take(), own code     (any but NOTHING)           NOTHING, none unheeded (but in the end), raised
//   verdict()            3 unheeded, typed or read ahead exit GIVE_UP_TASK (or GIVE_UP_CALL, 3 read ahead, none then)
//                        ABORT                       INTERRUPT_AGAIN, answered ABORT
//                        2 read ahead                answered ABORT
//                        a stop, 2 typed, or 2 unheeded in the end  answered ABORT
//                        a stop after a hang-up, but in the end      answered ABORT
//   hang_up()            (any)                       as ask(), and hung up
//   begin_end()          (any)                       in the end, one more unheeded if the code was stopped
//   go_on_with_end()     (any)                       in the end, at least as many unheeded as counted there
//   settle()             (any)                       NOTHING, none unheeded, typed or read ahead, not in the end,
//                                                    not hung up
//   abort()              exit NONE                   exit ABORT
//   give_up()            exit below the one given    exit as given
//   land_abort()         exit ABORT                  exit NONE
//   end_giving_up_call() exit GIVE_UP_CALL           exit NONE
namespace Tessarine {

void Stops::ask(std::string_view why) {
    why_ = why;
    typed_ += why == STOPPED ? 1 : 0;
    if (asked_ == Asked::NOTHING)
        asked_ = Asked::INTERRUPT;
    else if (asked_ == Asked::INTERRUPT_AGAIN)
        asked_ = Asked::ABORT;
    ++unheeded_;
}

bool Stops::take(bool in_own_code) {
    if (asked_ == Asked::NOTHING)
        return false;
    if (!in_own_code) {
        if (asked_ != Asked::INTERRUPT)
            return false;
        asked_ = Asked::INTERRUPT_AGAIN;
        return true;
    }
    asked_ = Asked::NOTHING;
    if (!ending_)
        unheeded_ = 0;
    return true;
}

// A Ctrl+C read ahead counts over the stretch of code that holds the processor, since the code may rescue each; the
// stops typed for a task count until its own code has one, and every Ctrl+C counts over the task's life, as the
// user typed it: the code that rescued the first is left at the second, and ended at the third. A task of the
// system's ends the call alone, and its next call has the next Ctrl+C as its first.
Verdict Stops::verdict(bool stop, bool interpreted, bool read_ahead_counts) {
    const int read = read_ahead_counts ? read_ahead_ : 0;
    if (interpreted && (unheeded_ >= BEFORE_GIVING_UP || typed_ >= BEFORE_GIVING_UP || read >= BEFORE_GIVING_UP))
        return Verdict::GIVE_UP_TASK;
    if (!interpreted && read >= BEFORE_GIVING_UP) {
        read_ahead_ = 0;
        return Verdict::GIVE_UP_CALL;
    }
    if (asked_ == Asked::ABORT) {
        asked_ = Asked::INTERRUPT_AGAIN;
        return Verdict::ABORT;
    }
    if (read >= BEFORE_ABORT || (stop && interpreted && (left() || (hung_up_ && !ending_))) ||
        (ending_ && stop && unheeded_ >= BEFORE_ABORT))
        return Verdict::ABORT;
    return stop ? Verdict::INTERRUPT : Verdict::CONTINUE;
}

bool Stops::back_in_own_code(bool interrupted) {
    if (asked_ == Asked::NOTHING)
        return false;
    take(true);
    return !interrupted;
}

void Stops::hang_up() {
    ask(HUNG_UP);
    hung_up_ = true;
}

void Stops::begin_end(bool stopped) {
    ending_ = true;
    unheeded_ += stopped ? 1 : 0;
}

void Stops::go_on_with_end(int counted) {
    ending_ = true;
    unheeded_ = std::max(unheeded_, counted);
}

void Stops::settle() {
    asked_ = Asked::NOTHING;
    unheeded_ = typed_ = read_ahead_ = 0;
    ending_ = hung_up_ = false;
}

void Stops::abort() {
    aborted_in_step_ = true;
    if (exit_ == Exit::NONE)
        exit_ = Exit::ABORT;
}

void Stops::give_up(Exit how) {
    exit_ = std::max(exit_, how);
}

bool Stops::land_abort() {
    if (exit_ != Exit::ABORT)
        return exit_ != Exit::NONE;
    exit_ = Exit::NONE;
    return true;
}

void Stops::end_giving_up_call() {
    if (exit_ == Exit::GIVE_UP_CALL)
        exit_ = Exit::NONE;
}

} // namespace Tessarine
