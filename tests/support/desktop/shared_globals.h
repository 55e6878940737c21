#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/ruby/tessarine.h"

// The globals through which a test's programs and the test's own code tell each other what they saw. The test's code
// runs for no program, so a global that it has named is in the interpreter's table, every program's, where a program's
// own would be apart from the test; named before any program runs, each is everybody's.
inline void share_globals(std::initializer_list<std::string_view> names) {
    Tessarine::start();
    // Each is read, as one whose value were unused would be compiled to nothing.
    std::string named = "[";
    for (const std::string_view name : names)
        named.append("defined?(").append(name).append("),");
    Tessarine::eval(named + "]");
}
