#pragma once

#include <memory>
#include <string>

#include "lib/ruby/convert.h"
#include "lib/ruby/object.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

// A program's drawing calls whose work grows with what they are given go a unit at a time (gfx/pace.h), and between
// two units the task is paused once its slice is over, and stopped by Ctrl+C. A task killed at such a pause is dropped
// unwound, so what the call owns through its pauses is kept on its stack as object.h has it: its text, its scratch
// and what it answers.
namespace Paced {

inline void take_turn() {
    Velmar::sched().take_turn();
}

using KeptText = Tessarine::Native::Kept<std::string>;

// The call's text, which its frame then no longer owns.
inline KeptText kept(Tessarine::Printable&& shown) {
    return KeptText(std::make_shared<std::string>(std::move(shown.text)));
}

} // namespace Paced
