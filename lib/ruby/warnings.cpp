#include "lib/ruby/warnings.h"

#include <ruby.h>

#include "lib/ruby/kept_methods.h"
#include "lib/ruby/system_calls.h"
#include "lib/ruby/unseen.h"

extern "C" const void* (*rb_warning_method)(void);

namespace Tessarine {
namespace {

ID warn = 0;
VALUE singleton = Qnil;
KeptMethod ruby_own = nullptr;
// Stands for Warning.warn where a program removed or undefined it: its warnings raise what Ruby raises there.
KeptMethod removed = nullptr;
// What Warning.warn was when last asked. Held, so that no later method is made where it was.
VALUE seen = Qnil;

const void* warning_method() {
    const SystemCalls& calls = *running_calls;
    if (!calls.serving || calls.serving_as != ProgramOwner::As::PROGRAM)
        return nullptr;
    return reinterpret_cast<const void*>(calls.serving->warning_method());
}

VALUE warn_removed(int, VALUE*, VALUE) {
    rb_raise(rb_eNoMethodError, "undefined method `warn' for Warning:Module");
}

} // namespace

void Warnings::keep_apart() {
    warn = rb_intern("warn");
    singleton = rb_singleton_class(rb_const_get(rb_cObject, rb_intern("Warning")));
    rb_gc_register_address(&singleton);
    rb_gc_register_address(&seen);
    ruby_own = kept_method(singleton, "warn");
    seen = reinterpret_cast<VALUE>(ruby_own);
    const VALUE holder = rb_module_new();
    rb_gc_register_mark_object(holder);
    rb_define_singleton_method(holder, "warn", warn_removed, -1);
    removed = kept_method(rb_singleton_class(holder), "warn");
    Unseen::hide(holder);
    rb_warning_method = warning_method;
}

Warnings::Change Warnings::changed() noexcept {
    if (!ruby_own)
        return Change::NONE;
    const KeptMethod found = method_now(singleton, warn);
    const VALUE now = reinterpret_cast<VALUE>(found ? found : removed);
    if (now == seen)
        return Change::NONE;
    seen = now;
    return now == reinterpret_cast<VALUE>(ruby_own) ? Change::UNDONE : Change::REDEFINED;
}

Raw Warnings::defined_now() noexcept {
    return seen;
}

} // namespace Tessarine
