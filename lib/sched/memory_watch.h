#pragma once

#include "lib/base/numbers.h"
#include "lib/platform/hw.h"

// Keeps Ruby code from using up the memory that the system needs. The kernel refuses a mapping that it cannot back,
// but Ruby may not survive losing the very last of many small ones; so code that creeps up on the limit is told a
// little earlier, at an alarm, and so is a program whose allocation failed and was given Ruby's memory reserve. What is
// free for a program leaves the other programs their floors, so a program that holds little of its floor is told later
// than one that holds every byte it can.
class MemoryWatch {
public:
    static constexpr int64_t EXHAUSTED = 14 * MIB, SHORT = 20 * MIB;

    // Whether the running code has just taken memory that it should not have. `drew` says that it was given the
    // reserve since it was last asked.
    bool exhausted(bool drew);

    // A killed program has left its stack and its objects behind.
    void expect_garbage() { garbage_expected_ = true; }
    // Between rounds: collects Ruby's garbage on the system's behalf, if that is worth its time.
    void reclaim();

    // Whether this much memory is to be had, once Ruby's garbage has been collected if need be.
    static bool has_room(int64_t bytes);
    // The room that the desktop needs to open or grow a window for the user: `usual`, but for what the programs hold,
    // which the user can end from the window; `least` where they hold all that they may, and never less. So a Terminal
    // opens however much the programs hold, while the desktop's own windows leave the apps that are open room for their
    // work.
    static int64_t room_for_the_desktop(int64_t least, int64_t usual);

private:
    // The running code is told, and the others may go on by a little.
    bool told();
    // A whole collection for the code that runs, after which the round's end makes none.
    void collect();

    int64_t limit_ = EXHAUSTED;
    size_t draws_seen_ = 0;
    bool garbage_expected_ = false;
    bool collected_in_round_ = false;
    bool collect_again_ = false;
    Ticks next_reclaim_ = 0;
};
