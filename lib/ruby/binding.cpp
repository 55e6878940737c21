/*
 * Defines modules, methods and constants in Ruby, checks keyword arguments, and carries a failure
 * of a bound method back into Ruby. A failure travels in two steps through the one shared `kept`:
 * keep_failure stores it while the C++ exception is alive, and raise_kept_failure leaves by Ruby's
 * own jump once the catch clause has ended. The raise must follow its keep directly, since the
 * next failure overwrites what is stored.
 */
#include "lib/ruby/binding.h"

#include "lib/ruby/boot_inspect.h"
#include "lib/ruby/plain_raise.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/system_exceptions.h"
#include "lib/ruby/tessarine.h"

namespace Tessarine {
namespace {

// The failure on its way out of a bound method. None means that there was no memory even to describe it.
struct {
    std::optional<Error> error;
    // Goes before `error` when it is not nil, so an exception that came from Ruby is raised as the
    // same object.
    VALUE exception = Qnil;
} kept;

VALUE symbol(const char* name) {
    return rb_id2sym(rb_intern(name));
}

} // namespace

void Keywords::allow(std::initializer_list<const char*> names) const {
    if (NIL_P(hash_))
        return;
    struct Search {
        std::initializer_list<const char*> names;
        VALUE unknown = Qundef;
    } search{names};
    const auto first_unknown = [](VALUE key, VALUE, VALUE address) -> int {
        auto& search = *reinterpret_cast<Search*>(address);
        const auto known = [&](const char* name) { return key == symbol(name); };
        if (std::ranges::any_of(search.names, known))
            return ST_CONTINUE;
        // Only the first stranger is named: with "a" allowed, the keywords a, b and c give an
        // error about b.
        search.unknown = key;
        return ST_STOP;
    };
    // Shown as the prompt shows it, since a program's Symbol#inspect would run in the system's refusal.
    const std::string unknown = copy_string(protect([&] {
        rb_hash_foreach(hash_, first_unknown, reinterpret_cast<VALUE>(&search));
        return search.unknown == Qundef ? rb_str_new("", 0) : inspect_as_at_boot(search.unknown);
    }));
    // Thrown only here, outside the callback, so that no C++ exception has to pass through Ruby's
    // own frames.
    if (search.unknown != Qundef)
        throw ArgumentError("unknown keyword: {}", unknown);
}

Raw Keywords::find(const char* name) const {
    // A keyword given as nil looks like one left out, so get() answers its default for both.
    return NIL_P(hash_) ? Qnil : protect([&] { return rb_hash_lookup(hash_, symbol(name)); });
}

namespace Native {

Raw define_module(const char* name) {
    return protect([&] { return rb_define_module(name); });
}

void define_method(Raw owner, const char* name, Method method) {
    protect([&] { return rb_define_method(owner, name, method, -1), Qnil; });
}

void define_singleton_method(Raw owner, const char* name, Method method) {
    protect([&] { return rb_define_singleton_method(owner, name, method, -1), Qnil; });
}

void define_constant(Raw owner, const char* name, Raw value) {
    protect([&] {
        // A constant that the owner already has keeps its old value, and the new one is dropped.
        if (!rb_const_defined_at(owner, rb_intern(name)))
            rb_define_const(owner, name, rb_obj_freeze(value));
        return Qnil;
    });
}

bool keywords_given() {
    return rb_keyword_given_p();
}

void refuse_count(int given, int least, int most) {
    throw ArgumentError("wrong number of arguments (given {}, expected {})", given,
                        least == most ? std::to_string(least) : fmt::format("{}..{}", least, most));
}

void refuse_for_want_of_memory() {
    rb_memerror();
}

void keep_failure(const std::exception& failure) noexcept {
    const auto* from_ruby = dynamic_cast<const RubyError*>(&failure);
    kept.exception = from_ruby ? from_ruby->exception().raw() : Qnil;
    try {
        kept.error = Error::from(failure);
    } catch (const std::bad_alloc&) {
        // Clears an earlier failure too, so that raise_kept_failure finds none and raises
        // NoMemoryError instead.
        kept.error.reset();
    }
}

void raise_kept_failure() {
    // The order matters: giving up goes before an abort, and both go before whatever exception was
    // kept.
    if (running_calls->stops.giving_up()) {
        kept.error.reset();
        give_up_fibers();
    }
    if (running_calls->stops.aborting())
        abort_interpreting();
    if (!NIL_P(kept.exception) && rb_obj_is_kind_of(kept.exception, rb_eInterrupt))
        plain_raise(kept.exception, false);
    if (!NIL_P(kept.exception))
        rb_exc_raise(kept.exception);
    if (!kept.error)
        rb_memerror();
    // Only an interrupt with the message of the current stop is raised as that stop; another goes
    // on as an ordinary error.
    if (is_interrupt(*kept.error) && kept.error->message() == running_calls->stops.why()) {
        kept.error.reset();
        raise_stopped();
    }
    raise_as_at_boot(kept.error->class_name(), kept.error->message());
}

bool stopped_on_return() noexcept {
    try {
        if (!host || !host->back_from_system(false))
            return false;
        keep_failure(Stopped());
    } catch (const std::exception& failure) {
        // An error thrown by the host itself is kept as well, and the answer is true for it too.
        keep_failure(failure);
    }
    return true;
}

void end_call_failing(const std::exception& failure) noexcept {
    const auto* error = dynamic_cast<const Error*>(&failure);
    // end_call stands first so that each failure counts its call off; the host hears of an
    // interrupt only when no outer call remains.
    if (running_calls->end_call() == 0 && host && error && is_interrupt(*error))
        host->back_from_system(true);
    keep_failure(failure);
}

} // namespace Native
} // namespace Tessarine
