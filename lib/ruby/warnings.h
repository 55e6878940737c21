#pragma once

#include "lib/ruby/value.h"

namespace Tessarine {

// Where the interpreter's warnings go. Ruby's definitions are every program's, Warning.warn among them, but only the
// program that redefined it has its warnings sent there, to the method that it defined, whatever another program
// defined since: every other program's, and the system's own, are written by Ruby's own Warning#warn, as the
// interpreter defined it.
class Warnings {
public:
    // Once the interpreter has started.
    static void keep_apart();

    enum class Change { NONE, REDEFINED, UNDONE };
    // What the code that ran since the last question did to Warning.warn, for the program whose code it was and that
    // had this method of its own (0 for Ruby's): nothing, a redefinition, or one that leaves Ruby's own in force again.
    // Only what that code changed is its own, not what other programs left along the lookup.
    static Change changed(Raw own) noexcept;
    // The method that the program's warnings go to since changed() last answered, which a program that redefined it
    // keeps.
    static Raw defined_now() noexcept;
};

} // namespace Tessarine
