#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/ruby/value.h"

namespace Tessarine {

// A console's state: its local variables, its unfinished input and whether it has closed. Copies share it. It takes
// lines, evaluates them once they are complete and answers as a prompt does, in the system's own code: what a program
// has redefined of Ruby's strings and arrays runs in the lines that call it, never in the prompt's own work.
class Session {
public:
    Session();

    // The line's output, a line break and the next prompt; or the prompt alone. None once the session has closed.
    std::optional<std::string> feed(std::string_view line) const;

private:
    // Hidden from programs: a copy of the top level, so that local variables last from line to line, the unfinished
    // input, the next line's number and whether it has closed. Held as a Ruby object, so that what a task's native
    // frames hold goes with them when the task is given up.
    Value session_;
};

// feed() for a line that holds up its caller's task.
std::optional<std::string> run_line(const Session& session, std::string_view line);
// Whether a session's reply tells of Ctrl+C.
bool stopped(std::string_view reply);

} // namespace Tessarine
