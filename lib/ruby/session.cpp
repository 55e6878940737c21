#include "lib/ruby/session.h"

#include "lib/ruby/embedded.h"
#include "lib/ruby/host.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/tessarine.h"
#include "lib/ruby/top_level.h"

namespace Tessarine {
namespace {

VALUE session_class = Qnil;

} // namespace

void keep_sessions() {
    rb_gc_register_address(&session_class);
}

Session::Session()
    : session_(protect([] {
          if (NIL_P(session_class))
              session_class = evaluate(Embedded::SESSION_RB, "(session)");
          const VALUE top_level = top_level_binding();
          return rb_class_new_instance(1, &top_level, session_class);
      })) {}

// The session's own code is the system's, and runs under Ruby's defaults whatever the program set: only the line's
// evaluation runs as the program's (see session.rb).
std::optional<std::string> Session::feed(std::string_view line) const {
    const ProgramOwner::Entered as_system(running_calls->serving, ProgramOwner::As::SYSTEM);
    return call(session_, "feed", line).as<std::optional<std::string>>();
}

std::optional<std::string> run_line(const Session& session, std::string_view line) {
    return stoppably([&] { return session.feed(line); });
}

bool stopped(std::string_view reply) {
    return reply.starts_with(STOPPED) && reply.substr(STOPPED.size()).starts_with(" (Interrupt)");
}

} // namespace Tessarine
