#include "lib/ruby/warnings.h"

#include <ruby.h>

#include "lib/ruby/kept_methods.h"
#include "lib/ruby/system_calls.h"

extern "C" const void* (*rb_warning_method)(void);

namespace Tessarine {
namespace {

ID warn = 0;
VALUE singleton = Qnil;
KeptMethod ruby_own = nullptr;
// What Warning.warn was when last asked. Held, so that no later method is made where it was.
VALUE seen = Qnil;

const void* warning_method() {
    const SystemCalls& calls = *running_calls;
    if (!calls.serving || calls.serving_as != ProgramOwner::As::PROGRAM)
        return nullptr;
    return reinterpret_cast<const void*>(calls.serving->warning_method());
}

} // namespace

void Warnings::keep_apart() {
    warn = rb_intern("warn");
    singleton = rb_singleton_class(rb_const_get(rb_cObject, rb_intern("Warning")));
    rb_gc_register_address(&singleton);
    rb_gc_register_address(&seen);
    ruby_own = kept_method(singleton, "warn");
    seen = reinterpret_cast<VALUE>(ruby_own);
    rb_warning_method = warning_method;
}

Warnings::Change Warnings::changed() noexcept {
    if (!ruby_own)
        return Change::NONE;
    const VALUE now = reinterpret_cast<VALUE>(method_now(singleton, warn));
    if (now == seen)
        return Change::NONE;
    seen = now;
    return now == reinterpret_cast<VALUE>(ruby_own) ? Change::UNDONE : Change::REDEFINED;
}

Raw Warnings::defined_now() noexcept {
    return seen;
}

} // namespace Tessarine
