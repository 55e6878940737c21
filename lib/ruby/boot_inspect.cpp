#include "lib/ruby/boot_inspect.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <ruby/encoding.h>
#include <ruby/ractor.h>

#include "lib/ruby/fiber_local.h"
#include "lib/ruby/kept_methods.h"
#include "lib/ruby/ractor_text.h"

extern "C" {
// Takes an object out of ObjectSpace's sight.
VALUE rb_obj_hide(VALUE object);
// Where a block was written: its file and line, or nil.
VALUE rb_proc_location(VALUE proc);
void rb_objspace_each_objects(int (*each)(void* start, void* end, size_t stride, void* data), void* data);
// What rb_inspect() and rb_obj_as_string() call in place of the object's inspect and to_s, where set.
extern VALUE (*ruby_inspect_within)(VALUE);
extern VALUE (*ruby_to_s_within)(VALUE);
// Raises what the stack check that just failed calls for: NoMemoryError for want of the stack's next pages, else
// SystemStackError (scripts/ruby-patches/).
[[noreturn]] void rb_stack_check_failed(void);
}

namespace Tessarine {
namespace {

// A class or module that the interpreter had at boot, with the inspect and to_s that it defined itself then, if any.
struct AtBoot {
    VALUE module;
    KeptMethod inspect = nullptr, to_s = nullptr;

    auto operator<=>(const AtBoot& other) const { return module <=> other.module; }
};
// Every one, in order of address. A program's own classes are not here; a program's wrappers of these are ignored,
// since what a module of the interpreter's own does is read from this table, whatever has been prepended or redefined
// since.
std::vector<AtBoot> at_boot;
// Time's methods that its inspect is made of, since its own calls Integer#round by name.
KeptMethod time_strftime, time_nsec, time_utc, time_offset;
// The message of a NameError, which is made text only when it is shown, and how.
VALUE name_error_message = Qnil;
KeptMethod name_error_message_to_str;

const AtBoot* boot_entry(VALUE module) {
    const auto found = std::ranges::lower_bound(at_boot, module, {}, &AtBoot::module);
    return found != at_boot.end() && found->module == module ? &*found : nullptr;
}

// Showing is the objects being shown, outermost first, so that one that holds itself is shown as Ruby shows it: a
// hidden array, since a raise jumps over these frames and must leave nothing behind.
VALUE shown(VALUE object, VALUE showing);
// An object made text as rb_obj_as_string() makes it, by the same rule.
VALUE shown_as_text(VALUE object, VALUE showing);

bool open(VALUE showing, VALUE object) {
    for (long index = 0; index < RARRAY_LEN(showing); ++index)
        if (RARRAY_AREF(showing, index) == object)
            return true;
    return false;
}

VALUE shown_array(VALUE array, VALUE showing) {
    const VALUE text = rb_usascii_str_new_cstr("[");
    for (long index = 0; index < RARRAY_LEN(array); ++index) {
        if (index > 0)
            rb_str_cat_cstr(text, ", ");
        rb_str_buf_append(text, shown(RARRAY_AREF(array, index), showing));
    }
    return rb_str_cat_cstr(text, "]");
}

int collect_pair(VALUE key, VALUE value, VALUE pairs) {
    rb_ary_push(pairs, rb_assoc_new(key, value));
    return ST_CONTINUE;
}

int collect_variable(ID name, VALUE value, VALUE pairs) {
    if (rb_is_instance_id(name))
        rb_ary_push(pairs, rb_assoc_new(rb_id2str(name), value));
    return ST_CONTINUE;
}

// Shows a copy of the pairs, since what their inspects run may change what holds them. Keys that are names are shown
// as they are.
VALUE shown_pairs(VALUE pairs, VALUE text, const char* between, bool names, VALUE showing) {
    for (long index = 0; index < RARRAY_LEN(pairs); ++index) {
        const VALUE pair = RARRAY_AREF(pairs, index);
        if (index > 0)
            rb_str_cat_cstr(text, ", ");
        const VALUE key = RARRAY_AREF(pair, 0);
        rb_str_buf_append(text, names ? key : shown(key, showing));
        rb_str_cat_cstr(text, between);
        rb_str_buf_append(text, shown(RARRAY_AREF(pair, 1), showing));
    }
    RB_GC_GUARD(pairs);
    return text;
}

VALUE shown_hash(VALUE hash, VALUE showing) {
    VALUE pairs = rb_obj_hide(rb_ary_new_capa(static_cast<long>(RHASH_SIZE(hash))));
    rb_hash_foreach(hash, collect_pair, pairs);
    return rb_str_cat_cstr(shown_pairs(pairs, rb_usascii_str_new_cstr("{"), "=>", false, showing), "}");
}

VALUE class_name(VALUE object) {
    return rb_class_name(rb_obj_class(object));
}

// As Kernel#inspect: the class, the address and the instance variables.
VALUE shown_object(VALUE object, KeptMethod plain, bool again, VALUE showing) {
    VALUE pairs = rb_obj_hide(rb_ary_new());
    rb_ivar_foreach(object, collect_variable, pairs);
    if (RARRAY_LEN(pairs) == 0)
        return call_kept(object, plain, 0, nullptr);
    const VALUE text = rb_sprintf("#<%" PRIsVALUE ":%p", class_name(object), reinterpret_cast<void*>(object));
    if (again)
        return rb_str_cat_cstr(text, " ...>");
    rb_str_cat_cstr(text, " ");
    return rb_str_cat_cstr(shown_pairs(pairs, text, "=", true, showing), ">");
}

VALUE shown_range(VALUE range, bool again, VALUE showing) {
    VALUE first, last;
    int exclusive;
    rb_range_values(range, &first, &last, &exclusive);
    const char* dots = exclusive ? "..." : "..";
    if (again)
        return rb_sprintf("(... %s ...)", dots);
    const VALUE text = rb_usascii_str_new_cstr("");
    if (!NIL_P(first) || NIL_P(last))
        rb_str_buf_append(text, shown(first, showing));
    rb_str_cat_cstr(text, dots);
    if (NIL_P(first) || !NIL_P(last))
        rb_str_buf_append(text, shown(last, showing));
    return text;
}

VALUE shown_struct(VALUE record, bool again, VALUE showing) {
    const VALUE name = rb_class_path(rb_obj_class(record));
    const bool named = RSTRING_PTR(name)[0] != '#';
    const VALUE text = rb_usascii_str_new_cstr("#<struct ");
    if (named || again)
        rb_str_buf_append(text, name);
    if (again)
        return rb_str_cat_cstr(text, ":...>");
    const VALUE members = rb_struct_members(record);
    for (long index = 0; index < RARRAY_LEN(members); ++index) {
        rb_str_cat_cstr(text, index > 0 ? ", " : named ? " " : "");
        const VALUE member = RARRAY_AREF(members, index);
        const ID id = SYM2ID(member);
        rb_str_buf_append(text, rb_is_local_id(id) || rb_is_const_id(id) ? rb_id2str(id) : shown(member, showing));
        rb_str_cat_cstr(text, "=");
        rb_str_buf_append(text, shown(rb_struct_aref(record, LONG2FIX(index)), showing));
    }
    return rb_str_cat_cstr(text, ">");
}

// The program's own to_s is the exception's message if it wrote one; otherwise Exception#to_s's, read as it reads it.
VALUE message_of(VALUE exception) {
    const ID to_s = rb_intern("to_s");
    for (VALUE ancestor = CLASS_OF(exception); ancestor; ancestor = next_ancestor(ancestor)) {
        if (boot_entry(module_of_ancestor(ancestor)))
            break;
        if (defines_here(ancestor, to_s))
            return rb_obj_as_string(exception);
    }
    const VALUE message = rb_attr_get(exception, rb_intern("mesg"));
    if (NIL_P(message))
        return class_name(exception);
    if (RB_TYPE_P(message, T_STRING))
        return message;
    // Exception#to_s asks the message for to_str first, which the message of a NameError, made as it is shown, has.
    return rb_obj_is_instance_of(message, name_error_message)
               ? call_kept(message, name_error_message_to_str, 0, nullptr)
               : rb_obj_as_string(message);
}

VALUE shown_exception(VALUE exception) {
    const VALUE message = message_of(exception);
    if (RSTRING_LEN(message) == 0)
        return class_name(exception);
    return rb_sprintf("#<%" PRIsVALUE ": %" PRIsVALUE ">", class_name(exception), message);
}

VALUE shown_proc(VALUE proc) {
    const VALUE text = rb_sprintf("#<%" PRIsVALUE ":%p", class_name(proc), reinterpret_cast<void*>(proc));
    const VALUE location = rb_proc_location(proc);
    if (RB_TYPE_P(location, T_ARRAY) && RARRAY_LEN(location) == 2)
        rb_str_catf(text, " %" PRIsVALUE ":%ld", RARRAY_AREF(location, 0), NUM2LONG(RARRAY_AREF(location, 1)));
    if (RTEST(rb_proc_lambda_p(proc)))
        rb_str_cat_cstr(text, " (lambda)");
    return rb_str_cat_cstr(text, ">");
}

VALUE shown_encoding(VALUE encoding) {
    // Read where it is kept, since asking for it would load it; one that no string has needed yet has no length of
    // characters: it is still to be loaded.
    const auto* const it = static_cast<rb_encoding*>(DATA_PTR(encoding));
    return rb_sprintf("#<%" PRIsVALUE ":%s%s%s>", class_name(encoding), rb_enc_name(it),
                      rb_enc_dummy_p(it) ? " (dummy)" : "", rb_enc_mbmaxlen(it) == 0 ? " (autoload)" : "");
}

VALUE shown_time(VALUE time) {
    const VALUE format = rb_usascii_str_new_cstr("%Y-%m-%d %H:%M:%S");
    const VALUE text = rb_str_dup(call_kept(time, time_strftime, 1, &format));
    if (const long nanoseconds = NUM2LONG(call_kept(time, time_nsec, 0, nullptr)); nanoseconds != 0) {
        rb_str_catf(text, ".%09ld", nanoseconds);
        long length = RSTRING_LEN(text);
        while (RSTRING_PTR(text)[length - 1] == '0')
            --length;
        rb_str_set_len(text, length);
    }
    if (RTEST(call_kept(time, time_utc, 0, nullptr)))
        return rb_str_cat_cstr(text, " UTC");
    long offset = NUM2LONG(call_kept(time, time_offset, 0, nullptr));
    const char sign = offset < 0 ? '-' : '+';
    offset = offset < 0 ? -offset : offset;
    rb_str_catf(text, " %c%.2ld%.2ld", sign, offset / 3600, offset / 60 % 60);
    if (offset % 60 != 0)
        rb_str_catf(text, "%.2ld", offset % 60);
    return text;
}

// The inspect of a module of the interpreter's own, as it was at boot: what shows other objects within is this walk,
// not their inspects as a program may have wrapped them, and the rest is the interpreter's C, which calls nothing.
VALUE shown_as(VALUE module, KeptMethod inspect, VALUE object, bool again, VALUE showing) {
    if (module == rb_mKernel)
        return shown_object(object, inspect, again, showing);
    if (module == rb_cRange)
        return shown_range(object, again, showing);
    if (module == rb_cStruct)
        return shown_struct(object, again, showing);
    if (module == rb_eException)
        return shown_exception(object);
    if (module == rb_cProc)
        return shown_proc(object);
    if (module == rb_cEncoding)
        return shown_encoding(object);
    if (module == rb_cTime)
        return shown_time(object);
    if (module == rb_cRactor)
        return ractor_text(object);
    if (module == rb_cRational) {
        const VALUE text = rb_usascii_str_new_cstr("(");
        rb_str_buf_append(text, shown(rb_rational_num(object), showing));
        rb_str_cat_cstr(text, "/");
        rb_str_buf_append(text, shown(rb_rational_den(object), showing));
        return rb_str_cat_cstr(text, ")");
    }
    if (module == rb_cArray)
        return again ? rb_usascii_str_new_cstr("[...]") : shown_array(object, showing);
    if (module == rb_cHash)
        return again ? rb_usascii_str_new_cstr("{...}") : shown_hash(object, showing);
    return rb_obj_as_string(call_kept(object, inspect, 0, nullptr));
}

// What the fiber's walk is showing, outermost first, for the interpreter's own inspects that rb_inspect() leads back
// into the walk: kept with the fiber, so that other tasks' fibers, which may run while the walk is preempted, show
// their values as they always do, and a task killed in the middle of a walk takes it with it. Only a hidden array is a
// walk's, which no program can make.

ID walk_key, inspect_name, to_s_name;
// Walks begun and not ended, which one killed never is: while there are none, no fiber has one to look up.
size_t walks_open = 0;

VALUE fibers_walk() {
    if (walks_open == 0)
        return Qnil;
    const VALUE showing = fiber_local(walk_key);
    return RB_TYPE_P(showing, T_ARRAY) && RBASIC_CLASS(showing) == 0 ? showing : Qnil;
}

VALUE set_walking(VALUE showing) {
    const VALUE before = fibers_walk();
    set_fiber_local(walk_key, showing);
    return before;
}

VALUE inspect_within(VALUE object) {
    const VALUE showing = fibers_walk();
    return NIL_P(showing) ? rb_funcallv(object, inspect_name, 0, nullptr) : shown(object, showing);
}

VALUE to_s_within(VALUE object) {
    const VALUE showing = fibers_walk();
    return NIL_P(showing) ? rb_funcallv(object, to_s_name, 0, nullptr) : shown_as_text(object, showing);
}

// A program's own inspect or to_s runs as the program has it, and what it shows within by their own methods too.
VALUE outside_the_walk(VALUE (*call)(VALUE), VALUE object) {
    const VALUE showing = set_walking(Qnil);
    return rb_ensure(call, object, set_walking, showing);
}

// Along the line of lookup, a program's own class, or a module of its own that it includes, may have the method its
// own way; past the first of the interpreter's classes, whatever a program put in is a wrapper of that class. The
// entry of the interpreter's that defines it, or none where the program's own is called. An object of BasicObject,
// which has neither, is shown as Kernel shows a plain object, whatever a program defined in BasicObject since.
const AtBoot* defining(VALUE object, ID name, KeptMethod AtBoot::*method) {
    rb_thread_check_ints();
    if (ruby_stack_check())
        rb_stack_check_failed();
    bool past_boot = false;
    for (VALUE ancestor = CLASS_OF(object); ancestor; ancestor = next_ancestor(ancestor)) {
        if (const auto* entry = boot_entry(module_of_ancestor(ancestor))) {
            past_boot = true;
            if (entry->*method)
                return entry;
        } else if (!past_boot && defines_here(ancestor, name)) {
            return nullptr;
        }
    }
    return past_boot ? boot_entry(rb_mKernel) : nullptr;
}

VALUE shown(VALUE object, VALUE showing) {
    // Before the interpreter has started, nothing is kept, and nothing has been redefined.
    if (at_boot.empty())
        return rb_inspect(object);
    const auto* entry = defining(object, rb_intern("inspect"), &AtBoot::inspect);
    if (!entry)
        return outside_the_walk(rb_inspect, object);
    const bool again = open(showing, object);
    rb_ary_push(showing, object);
    const VALUE text = shown_as(entry->module, entry->inspect, object, again, showing);
    rb_ary_pop(showing);
    return text;
}

VALUE shown_as_text(VALUE object, VALUE) {
    const auto* entry = defining(object, rb_intern("to_s"), &AtBoot::to_s);
    if (entry && entry->module == rb_cRactor)
        return ractor_text(object);
    return entry ? call_kept(object, entry->to_s, 0, nullptr) : outside_the_walk(rb_obj_as_string, object);
}

int note_module(void* start, void* end, size_t stride, void*) {
    for (auto at = reinterpret_cast<char*>(start); at < end; at += stride) {
        const VALUE object = reinterpret_cast<VALUE>(at);
        if (RBASIC(object)->flags == 0 || RBASIC_CLASS(object) == 0)
            continue;
        if (RB_BUILTIN_TYPE(object) == T_CLASS || RB_BUILTIN_TYPE(object) == T_MODULE)
            at_boot.push_back({object});
    }
    return 0;
}

} // namespace

VALUE inspect_as_at_boot(VALUE object) {
    VALUE showing = rb_obj_hide(rb_ary_new());
    ++walks_open;
    const VALUE outer = set_walking(showing);
    struct Walk {
        VALUE object, showing;
    } walk{object, showing};
    const auto walked = [](VALUE address) {
        const auto& inner = *reinterpret_cast<const Walk*>(address);
        return shown(inner.object, inner.showing);
    };
    const auto ended = [](VALUE outer) {
        --walks_open;
        return set_walking(outer);
    };
    const VALUE text = rb_ensure(walked, reinterpret_cast<VALUE>(&walk), ended, outer);
    RB_GC_GUARD(showing);
    return text;
}

void keep_boot_inspects() {
    std::vector<AtBoot> found;
    std::swap(found, at_boot);
    rb_objspace_each_objects(note_module, nullptr);
    std::swap(found, at_boot);
    const ID inspect = rb_intern("inspect"), to_s = rb_intern("to_s");
    for (auto& entry : found) {
        // Kept for good, so that no address of theirs is ever a program's class.
        rb_gc_register_mark_object(entry.module);
        if (entry.module == rb_mKernel) {
            entry.inspect = kept_method(rb_cObject, "inspect");
            entry.to_s = kept_method(rb_cObject, "to_s");
        } else if (RB_BUILTIN_TYPE(entry.module) == T_CLASS) {
            entry.inspect = defines_here(entry.module, inspect) ? kept_method(entry.module, "inspect") : nullptr;
            entry.to_s = defines_here(entry.module, to_s) ? kept_method(entry.module, "to_s") : nullptr;
        }
    }
    std::sort(found.begin(), found.end());
    time_strftime = kept_method(rb_cTime, "strftime");
    time_nsec = kept_method(rb_cTime, "nsec");
    time_utc = kept_method(rb_cTime, "utc?");
    time_offset = kept_method(rb_cTime, "utc_offset");
    walk_key = rb_intern("__prompt_walk__");
    inspect_name = inspect;
    to_s_name = to_s;
    ruby_inspect_within = inspect_within;
    ruby_to_s_within = to_s_within;
    name_error_message = rb_const_get_at(rb_eNameError, rb_intern("message"));
    name_error_message_to_str = kept_method(name_error_message, "to_str");
    at_boot = std::move(found);
}

} // namespace Tessarine
