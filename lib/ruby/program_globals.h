#pragma once

#include <cstdint>
#include <vector>

namespace Tessarine {

// The plain globals that a program brought into being, those that hold what they are given. Ruby has one table of
// globals for every program, through which a program may hand another what it made while it runs; but a global is the
// program's that first assigned it, and it lasts as that program does: once the program has ended, each is as if it
// had never been assigned, whoever assigned it since, and what it held comes back at the next collection, as do the
// globals that the code of an installed app's build kept when the build failed. One that the system's code or Ruby's
// assigned first is everybody's for good, as are the interpreter's own globals ($stdout, $;, $0 and their like), which
// are not plain.
class ProgramGlobals {
public:
    ProgramGlobals() = default;
    ProgramGlobals(const ProgramGlobals&) = delete;

    // From now on every global that a program's own code brings into being is noted for that program.
    static void watch();

    // What the program brought into being is no longer there.
    void forget() noexcept;

private:
    static void assigned(uintptr_t name, bool fresh) noexcept;

    // Each name once: none is brought into being again before it is forgotten.
    std::vector<uintptr_t> names_;
};

} // namespace Tessarine
