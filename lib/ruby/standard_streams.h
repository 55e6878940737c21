#pragma once

#include "lib/ruby/value.h"

namespace Tessarine {

// A task's own `$stdout` and `$stderr`, or a live app's, whose calls run in the desktop's task. Every task shares the
// one interpreter, whose globals would otherwise let one program's assignment make another's `puts` call its object,
// and so run its code inside the other's task. The interpreter's globals hold the owner's streams while one of these is
// entered, and what was there before otherwise; so a task that never assigns prints as it always has, and `puts` costs
// no more.
class StandardStreams {
public:
    // For one step of the task, or one call of the app: what its code assigns stays with it, and the streams outside
    // are put back.
    class [[nodiscard]] Entered {
    public:
        explicit Entered(StandardStreams& streams) noexcept;
        Entered(const Entered&) = delete;
        ~Entered();

    private:
        StandardStreams& streams_;
        Raw outside_stdout_;
        Raw outside_stderr_;
    };

    // It has ended: nothing that it assigned is reachable from it any longer.
    void forget() noexcept;

private:
    // Nil until the task assigns one of its own.
    Value stdout_;
    Value stderr_;
};

} // namespace Tessarine
