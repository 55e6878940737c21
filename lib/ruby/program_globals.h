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
// are not plain. The table's entries that the program made go as well, for the globals that it brought into being and
// for the names that it only read, aliased or asked `defined?` of, unless another program's global stands there by
// then, whose end takes it; the names themselves last, as every name that code has used does in Ruby.
class ProgramGlobals {
public:
    ProgramGlobals() = default;
    ProgramGlobals(const ProgramGlobals&) = delete;

    // From now on every global that a program's own code brings into being is noted for that program.
    static void watch();

    // What the program brought into being is no longer there.
    void forget() noexcept;

private:
    void assigned(uintptr_t name) noexcept;

    // Each name once: none is brought into being again before it is forgotten.
    std::vector<uintptr_t> names_;
    // The names whose entries the program made in the table and did not at once assign first. A name comes again only
    // if another program's end took its entry meanwhile, which is no harm.
    std::vector<uintptr_t> entries_;
};

} // namespace Tessarine
