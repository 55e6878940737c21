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
// The program's method that changed() found last. Held, so that no later method is made where it was.
VALUE found = Qnil;

// The entries along the lookup of Warning.warn that hold a method by that name, each followed by that method, as they
// were when last asked; Qfalse after the last. Made whole at the start, so that noting them allocates nothing; a line
// longer than that is noted only so far.
constexpr long MOST_NOTED = 64;
VALUE noted = Qnil;

const void* warning_method() {
    const SystemCalls& calls = *running_calls;
    if (!calls.serving || calls.serving_as != ProgramOwner::As::PROGRAM)
        return nullptr;
    return reinterpret_cast<const void*>(calls.serving->warning_method());
}

VALUE warn_removed(int, VALUE*, VALUE) {
    rb_raise(rb_eNoMethodError, "undefined method `warn' for Warning:Module");
}

// Whether the entry holds the method, as noted last.
bool was_noted(VALUE ancestor, VALUE method) {
    for (long index = 0; index + 1 < MOST_NOTED && RARRAY_AREF(noted, index) != Qfalse; index += 2)
        if (RARRAY_AREF(noted, index) == ancestor)
            return RARRAY_AREF(noted, index + 1) == method;
    return false;
}

// Whether the entry held a method, as noted last, that it holds no longer.
bool lost_since(VALUE ancestor, VALUE method) {
    for (long index = 0; index + 1 < MOST_NOTED && RARRAY_AREF(noted, index) != Qfalse; index += 2)
        if (RARRAY_AREF(noted, index) == ancestor)
            return RARRAY_AREF(noted, index + 1) != method;
    return false;
}

} // namespace

void Warnings::keep_apart() {
    warn = rb_intern("warn");
    singleton = rb_singleton_class(rb_const_get(rb_cObject, rb_intern("Warning")));
    rb_gc_register_address(&singleton);
    rb_gc_register_address(&found);
    rb_gc_register_address(&noted);
    noted = rb_ary_new_capa(MOST_NOTED);
    for (long index = 0; index < MOST_NOTED; ++index)
        rb_ary_push(noted, Qfalse);
    Unseen::hide(noted);
    ruby_own = kept_method(singleton, "warn");
    found = reinterpret_cast<VALUE>(ruby_own);
    const VALUE holder = rb_module_new();
    rb_gc_register_mark_object(holder);
    rb_define_singleton_method(holder, "warn", warn_removed, -1);
    removed = kept_method(rb_singleton_class(holder), "warn");
    Unseen::hide(holder);
    changed(0);
    rb_warning_method = warning_method;
}

// What the program defined is what lookup finds from the first entry along the line that it changed, or from the one
// that holds the method it had before: so a program's `def Warning.warn` is its own, whatever another's prepended
// module holds, and a module that it prepends later comes before its own method, as in a process of its own.
Warnings::Change Warnings::changed(Raw own) noexcept {
    if (!ruby_own)
        return Change::NONE;
    VALUE start = 0;
    bool same = true;
    long index = 0;
    for (VALUE ancestor = singleton; ancestor; ancestor = next_ancestor(ancestor)) {
        const VALUE method = method_here(ancestor, warn);
        if (!start && ((own && found_here(method, reinterpret_cast<KeptMethod>(own))) ||
                       (method ? !was_noted(ancestor, method) : lost_since(ancestor, method))))
            start = ancestor;
        if (!method || index + 1 >= MOST_NOTED)
            continue;
        same = same && RARRAY_AREF(noted, index) == ancestor && RARRAY_AREF(noted, index + 1) == method;
        index += 2;
    }
    same = same && (index >= MOST_NOTED || RARRAY_AREF(noted, index) == Qfalse);
    if (same)
        return Change::NONE;
    index = 0;
    for (VALUE ancestor = singleton; ancestor && index + 1 < MOST_NOTED; ancestor = next_ancestor(ancestor))
        if (const VALUE method = method_here(ancestor, warn)) {
            RARRAY_ASET(noted, index++, ancestor);
            RARRAY_ASET(noted, index++, method);
        }
    if (index < MOST_NOTED)
        RARRAY_ASET(noted, index, Qfalse);
    const KeptMethod now = start ? method_now(start, warn) : nullptr;
    found = reinterpret_cast<VALUE>(start ? (now ? now : removed) : ruby_own);
    return found == reinterpret_cast<VALUE>(ruby_own) ? Change::UNDONE : Change::REDEFINED;
}

Raw Warnings::defined_now() noexcept {
    return found;
}

} // namespace Tessarine
