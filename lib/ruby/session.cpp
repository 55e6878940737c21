#include "lib/ruby/session.h"

#include <algorithm>
#include <iterator>

#include "lib/base/text.h"
#include "lib/ruby/boot_inspect.h"
#include "lib/ruby/host.h"
#include "lib/ruby/program_owner.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/tessarine.h"
#include "lib/ruby/top_level.h"

extern "C" {
// Takes an object out of ObjectSpace's sight.
VALUE rb_obj_hide(VALUE object);
}

namespace Tessarine {
namespace {

constexpr std::string_view FILE_NAME = "(console)", PROMPT = "ts> ", CONTINUATION = "ts* ";

// Whether the parser's first complaint is of input that further lines could complete. Only the first counts: more lines
// do not mend an earlier mistake.
bool unfinished(const Error& failure) {
    std::string_view first = failure.message();
    if (failure.class_name() != "SyntaxError" || !first.starts_with(FILE_NAME))
        return false;
    first = first.substr(0, first.find('\n'));
    const size_t string_at = first.find("can't find string ");
    return first.find("unexpected end-of-input") != std::string_view::npos ||
           first.find("meets end of file") != std::string_view::npos ||
           (string_at != std::string_view::npos && first.find("before EOF", string_at) != std::string_view::npos);
}

std::string_view chomp(std::string_view text) {
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    return text;
}

std::string answer(std::string_view first, std::string_view second) {
    return std::string(first).append(second).append("\n").append(PROMPT);
}

enum Field : long { BINDING, PENDING, LINE, CLOSED };

} // namespace

Session::Session()
    : session_(protect([] {
          const VALUE fields[] = {Qnil, rb_str_new(nullptr, 0), RB_INT2FIX(1), Qfalse};
          return rb_obj_hide(rb_ary_new_from_values(std::size(fields), fields));
      })) {}

// The session's own code is the system's, and runs under Ruby's defaults whatever the program set: only the line's
// evaluation, and the inspect of what it answers, run as the program's.
std::optional<std::string> Session::feed(std::string_view line) const {
    const ProgramOwner::Entered as_system(running_calls->serving, ProgramOwner::As::SYSTEM);
    const VALUE session = session_.raw();
    if (RTEST(RARRAY_AREF(session, CLOSED)))
        return std::nullopt;
    std::string source = copy_string(RARRAY_AREF(session, PENDING)) + std::string(line);
    if (!source.ends_with('\n'))
        source += '\n';
    protect([&] { return rb_ary_store(session, PENDING, rb_str_new(nullptr, 0)), Qnil; });
    const int first_line = RB_FIX2INT(RARRAY_AREF(session, LINE));
    std::string reply(PROMPT);
    try {
        if (!Text::strip(source).empty()) {
            // What the line answers is shown as its own inspect shows it, but for Ruby's own values: see
            // inspect_as_at_boot().
            const ProgramOwner::Entered as_program(running_calls->serving, ProgramOwner::As::PROGRAM);
            // The session's top level is the program's own, made as the program's first line is run.
            if (NIL_P(RARRAY_AREF(session, BINDING)))
                protect([&] { return rb_ary_store(session, BINDING, copy_of_top_level()), Qnil; });
            const VALUE shown = interpret([&] {
                const VALUE arguments[] = {rb_utf8_str_new(source.data(), static_cast<long>(source.size())),
                                           rb_utf8_str_new(FILE_NAME.data(), static_cast<long>(FILE_NAME.size())),
                                           RB_INT2FIX(first_line)};
                return inspect_as_at_boot(evaluate_with(RARRAY_AREF(session, BINDING), arguments));
            });
            reply = answer("=> ", copy_string(shown));
        }
    } catch (const RubyError& failure) {
        if (failure.class_name() == "SystemExit") {
            protect([&] { return rb_ary_store(session, CLOSED, Qtrue), Qnil; });
            return std::nullopt;
        }
        // Should the message fail in its turn, that escapes the session, as from any code of the line's.
        const auto message = [&] {
            return copy_string(
                protect([&] { return rb_obj_as_string(message_as_defined(failure.exception().raw())); }));
        };
        reply = unfinished(failure) ? std::string(CONTINUATION)
                                    : answer(chomp(message()), " (" + failure.class_name() + ")");
    }
    protect([&] {
        if (reply == CONTINUATION)
            rb_ary_store(session, PENDING, rb_str_new(source.data(), static_cast<long>(source.size())));
        else
            rb_ary_store(session, LINE, RB_INT2FIX(first_line + static_cast<int>(std::ranges::count(source, '\n'))));
        return Qnil;
    });
    return reply;
}

std::optional<std::string> run_line(const Session& session, std::string_view line) {
    return stoppably([&] { return session.feed(line); });
}

bool stopped(std::string_view reply) {
    return reply.starts_with(STOPPED) && reply.substr(STOPPED.size()).starts_with(" (Interrupt)");
}

} // namespace Tessarine
