#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/ruby/tessarine.h"

// The globals through which a test's programs and the test's own code tell each other what they saw. What a program
// brings into being of the globals goes as it ends; assigned first by the test's own code, which runs for no program,
// each is everybody's, and keeps what the program left there for the test to read.
inline void share_globals(std::initializer_list<std::string_view> names) {
    Tessarine::start();
    std::string assigned;
    for (const std::string_view name : names)
        assigned.append(name).append(" = nil; ");
    Tessarine::eval(assigned + "nil");
}
