#include "lib/ruby/binding.h"

#include "lib/ruby/plain_raise.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/tessarine.h"

namespace Tessarine {
namespace {

// The failure on its way out of a bound method. None means that there was no memory even to describe it.
struct {
    std::optional<Error> error;
    VALUE exception = Qnil;
} kept;

VALUE exception_class(const std::string& name) {
    const ID id = rb_intern(name.c_str());
    const VALUE found = rb_const_defined(rb_cObject, id) ? rb_const_get(rb_cObject, id) : Qnil;
    const bool usable = RB_TYPE_P(found, RUBY_T_CLASS) && rb_class_inherited_p(found, rb_eException) == Qtrue;
    return usable ? found : rb_eRuntimeError;
}

VALUE symbol(const char* name) {
    return rb_id2sym(rb_intern(name));
}

} // namespace

void Keywords::allow(std::initializer_list<const char*> names) const {
    if (NIL_P(hash_))
        return;
    protect([&] {
        const VALUE others = rb_hash_dup(hash_);
        for (const char* name : names)
            rb_hash_delete(others, symbol(name));
        if (RHASH_SIZE(others) > 0)
            rb_raise(rb_eArgError, "unknown keyword: %+" PRIsVALUE,
                     rb_ary_entry(rb_funcallv(others, rb_intern("keys"), 0, nullptr), 0));
        return Qnil;
    });
}

Raw Keywords::find(const char* name) const {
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
        kept.error.reset();
    }
}

void raise_kept_failure() {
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
    if (is_interrupt(*kept.error) && kept.error->message() == running_calls->stops.why()) {
        kept.error.reset();
        raise_stopped();
    }
    const VALUE message = rb_utf8_str_new(kept.error->message().data(), kept.error->message().size());
    rb_exc_raise(rb_exc_new_str(exception_class(kept.error->class_name()), message));
}

bool stopped_on_return() noexcept {
    try {
        if (!host || !host->back_from_system(false))
            return false;
        keep_failure(Stopped());
    } catch (const std::exception& failure) {
        keep_failure(failure);
    }
    return true;
}

void end_call_failing(const std::exception& failure) noexcept {
    const auto* error = dynamic_cast<const Error*>(&failure);
    if (running_calls->end_call() == 0 && host && error && is_interrupt(*error))
        host->back_from_system(true);
    keep_failure(failure);
}

} // namespace Native
} // namespace Tessarine
