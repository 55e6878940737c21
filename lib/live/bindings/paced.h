#pragma once

#include <memory>
#include <optional>
#include <string>

#include "lib/gfx/pace.h"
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

using Kept = Tessarine::Native::Kept<std::string>;

// The call's text, which its frame then no longer owns.
inline Kept kept(Tessarine::Printable&& shown) {
    return Kept(std::make_shared<std::string>(std::move(shown.text)));
}

// The text of a call that paces itself by its characters only: one too short to reach a pace stays in the frame, so
// that the many short texts that programs draw cost nothing more.
class KeptText {
public:
    explicit KeptText(Tessarine::Printable&& shown) {
        if (shown.text.size() < Gfx::CHARACTERS_PER_PACE)
            short_ = std::move(shown.text);
        else
            kept_.emplace(std::make_shared<std::string>(std::move(shown.text)));
    }

    const std::string& operator*() const { return kept_ ? **kept_ : short_; }

private:
    std::string short_;
    std::optional<Kept> kept_;
};

} // namespace Paced
