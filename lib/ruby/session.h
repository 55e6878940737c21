#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/ruby/value.h"

namespace Tessarine {

// A console's state: its local variables, its unfinished input and whether it has closed. Copies share it.
class Session {
public:
    Session();

    // The line's output, a line break and the next prompt; or the prompt alone. None once the session has closed.
    std::optional<std::string> feed(std::string_view line) const;

private:
    Value session_;
};

// feed() for a line that holds up its caller's task.
std::optional<std::string> run_line(const Session& session, std::string_view line);
// Whether a session's reply tells of Ctrl+C.
bool stopped(std::string_view reply);

// Keeps from the collector the class of sessions, which the first session makes.
void keep_sessions();

} // namespace Tessarine
